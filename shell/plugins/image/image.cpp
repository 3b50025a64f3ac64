#include "shell/plugins/image/image.h"

#include <cstring>

namespace purrbox::shell {

namespace {

using ImageResult = Result<std::shared_ptr<Image>>;

ImageResult from_pixbuf(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return ImageResult::failure("unsupported image format");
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
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  // Rows may be padded; the last row is not.
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                src + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), static_cast<std::size_t>(w) * 4);
  g_object_unref(rgba);
  return std::make_shared<Image>(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), std::move(out));
}

std::string take_error(GError* err, const char* fallback) {
  std::string msg = err && err->message ? err->message : fallback;
  if (err) g_error_free(err);
  return msg;
}

}  // namespace

ImageResult image_from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
    return ImageResult::failure("invalid image size " + std::to_string(width) + "x" + std::to_string(height));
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
  if (ok) {
    ok = gdk_pixbuf_loader_close(loader, &err);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  if (!ok) {
    g_object_unref(loader);
    return ImageResult::failure("unsupported image format: " + take_error(err, "cannot decode"));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ImageResult r = ImageResult::failure("unsupported image format");
  if (tooLarge) {
    r = ImageResult::failure("image too large");
  } else if (pixbuf) {
    r = from_pixbuf(pixbuf);
  }
  g_object_unref(loader);
  return r;
}

ImageResult load_image_file(const std::string& path) {
  gchar* data = nullptr;
  gsize len = 0;
  GError* err = nullptr;
  if (!g_file_get_contents(path.c_str(), &data, &len, &err))
    return ImageResult::failure("failed to read image " + path + ": " + take_error(err, "cannot read"));
  ImageResult r = decode_image(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), len));
  g_free(data);
  if (!r) return ImageResult::failure("failed to read image " + path + ": " + r.error());
  return r;
}

GdkPixbuf* image_to_pixbuf(const Image& image) {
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
  auto image = app.resources(inv.label).get<Image>(rid);
  if (!image) throw CommandError("resource id " + std::to_string(rid) + " is invalid");
  return image;
}

}  // namespace purrbox::shell
