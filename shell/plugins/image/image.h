// Images the pages own as resources (tray, menu and window icons): RGBA pixels, 4 bytes each,
// rows top to bottom. Files are decoded with gdk-pixbuf (PNG, ICO, JPEG, BMP, GIF and the rest of
// its loaders).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/core/plugin.h"

namespace purrbox::shell {

class Image final : public Resource {
 public:
  Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<std::uint8_t> rgba_;
};

// The largest image side we take; bigger images are refused rather than held in memory.
inline constexpr std::uint32_t kMaxImageSide = 8192;

// Pixels as given; fails unless rgba holds exactly width * height pixels and both are 1..kMaxImageSide.
Result<std::shared_ptr<Image>> image_from_rgba(std::uint32_t width, std::uint32_t height,
                                               std::vector<std::uint8_t> rgba);
// The contents of an image file.
Result<std::shared_ptr<Image>> decode_image(std::span<const std::uint8_t> bytes);
// Image files bigger than this are refused: icons and pictures for menus are far smaller.
inline constexpr std::size_t kMaxImageFileBytes = 4 * 1024 * 1024;

// An image file on disk: a regular file of at most kMaxImageFileBytes (no device, FIFO or
// folder). It may still wait on a slow disk, so the plugin calls it off the main thread.
Result<std::shared_ptr<Image>> load_image_file(const std::string& path);

// A new pixbuf (caller unrefs) with the image's pixels, for GTK widgets and tray icons.
GdkPixbuf* image_to_pixbuf(const Image& image);

// The image resource `rid` of the calling page, from args[key]: null or missing gives nullptr;
// another kind of resource or an unknown id is a CommandError.
std::shared_ptr<Image> image_arg(AppHandle& app, const Invocation& inv, const char* key);

}  // namespace purrbox::shell
