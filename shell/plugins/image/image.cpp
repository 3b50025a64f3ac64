/*
 * Turns raw pixels, encoded pictures and files into Image resources holding tightly packed RGBA,
 * and turns these back into pixbufs. load_image_file passes the bytes it read to decode_image,
 * which hands its pixbuf to from_pixbuf; image_from_rgba is the way in for pixels that are already
 * unpacked. Failures travel as Result text, while image_arg, which looks up a page's image, throws
 * CommandError.
 */
#include "shell/plugins/image/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace purrbox::shell {

namespace {

using ImageResult = Result<std::shared_ptr<Image>>;

ImageResult from_pixbuf(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return ImageResult::failure("unsupported image format");
  // Either branch yields a reference owned here, so one unref fits both. FALSE means that no
  // colour is made transparent: the added alpha is fully opaque.
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                     : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  if (!rgba) return ImageResult::failure("out of memory");
  int w = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  if (w <= 0 || h <= 0 || static_cast<std::uint32_t>(w) > kMaxImageSide ||
      static_cast<std::uint32_t>(h) > kMaxImageSide) {
    g_object_unref(rgba);
    return ImageResult::failure("image too large");
  }
  const guint8* src = gdk_pixbuf_read_pixels(rgba);
  // At the limit of 8192 x 8192 this comes to 268435456 bytes.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // Rows may be padded; the last row is not.
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                src + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), static_cast<std::size_t>(w) * 4);
  g_object_unref(rgba);
  return std::make_shared<Image>(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), std::move(out));
}

// Takes ownership of err, which may be null. The message is copied before err is freed.
std::string take_error(GError* err, const char* fallback) {
  std::string msg = err && err->message ? err->message : fallback;
  if (err) g_error_free(err);
  return msg;
}

}  // namespace

ImageResult image_from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
    return ImageResult::failure("invalid image size " + std::to_string(width) + "x" + std::to_string(height));
  // Both sides are within the limit by now, so the product cannot overflow. A 3 x 2 image needs 24
  // bytes.
  std::uint64_t want = static_cast<std::uint64_t>(width) * height * 4;
  if (rgba.size() != want)
    return ImageResult::failure("rgba holds " + std::to_string(rgba.size()) + " bytes, a " + std::to_string(width) +
                                "x" + std::to_string(height) + " image needs " + std::to_string(want));
  return std::make_shared<Image>(width, height, std::move(rgba));
}

ImageResult decode_image(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return ImageResult::failure("unsupported image format: no data");
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // Refuse huge pictures before their pixels are allocated: decode them at 1x1 and say so.
  bool tooLarge = false;
  // The plus turns the lambda into a plain function pointer that G_CALLBACK can cast. It cannot
  // capture anything, so the flag travels as the user-data pointer.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, gint w, gint h, gpointer flag) {
                     if (w <= 0 || h <= 0 || static_cast<std::uint32_t>(w) > kMaxImageSide ||
                         static_cast<std::uint32_t>(h) > kMaxImageSide) {
                       *static_cast<bool*>(flag) = true;
                       gdk_pixbuf_loader_set_size(l, 1, 1);
                     }
                   }),
                   &tooLarge);
  GError* err = nullptr;
  gboolean ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &err);
  // A loader has to be closed before its last reference goes, even after a failed write. The
  // second error is dropped then, because err already holds the first.
  if (ok) {
    ok = gdk_pixbuf_loader_close(loader, &err);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  if (!ok) {
    g_object_unref(loader);
    return ImageResult::failure("unsupported image format: " + take_error(err, "cannot decode"));
  }
  // The loader owns this pixbuf: it is not unreffed here, and its pixels must be copied out before
  // the loader is released.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ImageResult r = ImageResult::failure("unsupported image format");
  // Tested before the pixbuf, because a refused picture can still leave a 1x1 pixbuf that would
  // otherwise be returned as a good image.
  if (tooLarge) {
    r = ImageResult::failure("image too large");
  } else if (pixbuf) {
    r = from_pixbuf(pixbuf);
  }
  g_object_unref(loader);
  return r;
}

ImageResult load_image_file(const std::string& path) {
  auto refused = [&](const std::string& why) { return ImageResult::failure("failed to read image " + path + ": " + why); };
  // stat and open would stop at the NUL and act on a shorter path than the one given.
  if (path.find('\0') != std::string::npos) return refused("the path contains a NUL character");
  auto kind = [](const struct stat& st) -> const char* {
    if (S_ISREG(st.st_mode)) return nullptr;
    return S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
  };
  auto too_big = [&] { return refused("the file is larger than " + std::to_string(kMaxImageFileBytes >> 20) + " MiB"); };
  // Looked at before opening: opening a device or a FIFO can block or act on it.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return refused(std::strerror(errno));
  if (const char* why = kind(st)) return refused(why);
  if (static_cast<std::uint64_t>(st.st_size) > kMaxImageFileBytes) return too_big();
  // O_NONBLOCK keeps open from waiting if the path has become a FIFO since stat; O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return refused(std::strerror(errno));
  // The path may have been swapped for something else since.
  if (::fstat(fd, &st) != 0 || kind(st)) {
    ::close(fd);
    return refused(kind(st) ? kind(st) : "cannot read");
  }
  // Files that grow, or report no size (/proc), are read up to the cap and no further.
  std::vector<std::uint8_t> bytes;
  // st now comes from fstat and its size has not been held against the cap, so min limits what a
  // file that grew can reserve.
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxImageFileBytes));
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // The signal came before any data was read, so trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the reason is saved first.
      const int err = errno;
      ::close(fd);
      return refused(std::strerror(err));
    }
    if (n == 0) break;
    // Checked before the insert, so bytes never grows past the cap. A file of exactly 4194304
    // bytes still passes.
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxImageFileBytes) {
      ::close(fd);
      return too_big();
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  ImageResult r = decode_image(bytes);
  // The decoder does not know the path, so its message is wrapped, as in "failed to read image
  // /a.png: image too large".
  if (!r) return refused(r.error());
  return r;
}

GdkPixbuf* image_to_pixbuf(const Image& image) {
  // g_bytes_new copies the pixels, so the pixbuf may outlive image. The pixbuf keeps its own
  // reference to the bytes, and the unref below drops only ours.
  GBytes* bytes = g_bytes_new(image.rgba().data(), image.rgba().size());
  GdkPixbuf* p = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width()),
                                           static_cast<int>(image.height()), static_cast<int>(image.width() * 4));
  g_bytes_unref(bytes);
  return p;
}

std::shared_ptr<Image> image_arg(AppHandle& app, const Invocation& inv, const char* key) {
  auto it = inv.args.find(key);
  if (it == inv.args.end() || it->is_null()) return nullptr;
  auto rid = arg<ResourceId>(inv, key);
  // The lookup uses the caller's own label, so a page reaches only the resources kept under that
  // label.
  auto image = app.resources(inv.label).get<Image>(rid);
  if (!image) throw CommandError("resource id " + std::to_string(rid) + " is invalid");
  return image;
}

}  // namespace purrbox::shell
