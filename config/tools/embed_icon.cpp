// Build step: decodes a PNG and writes a C++ source holding its pixels as RGBA bytes.
//   embed_icon <in.png> <out.cpp> <symbol>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_icon in.png out.cpp symbol\n");
    return 2;
  }
  GError* error = nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!pb) {
    std::fprintf(stderr, "embed_icon: %s\n", error ? error->message : "cannot read");
    return 1;
  }
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int channels = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "// Generated from %s; do not edit.\n#include <cstdint>\nnamespace purrbox::config {\n", argv[1]);
  std::fprintf(out, "extern const std::uint32_t %s_width = %d, %s_height = %d;\n", argv[3], w, argv[3], h);
  std::fprintf(out, "extern const std::uint8_t %s_rgba[%d] = {", argv[3], w * h * 4);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        int v = c < 3 ? px[y * stride + x * channels + c] : (alpha ? px[y * stride + x * channels + 3] : 255);
        std::fprintf(out, "%s%d,", n++ % 24 ? "" : "\n", v);
      }
  std::fprintf(out, "\n};\n}  // namespace purrbox::config\n");
  std::fclose(out);
  g_object_unref(pb);
  return 0;
}
