#include "shell/plugins/image/image_plugin.h"

#include "shell/plugins/image/image.h"

namespace purrbox::shell {

namespace {

// A JSON array of bytes (numbers 0..255).
std::vector<std::uint8_t> byte_array(const Invocation& inv, const char* key) {
  Json value = arg<Json>(inv, key);
  auto bad = [&](const std::string& why) {
    return CommandError("invalid args `" + std::string(key) + "` for command `" + inv.command + "`: " + why);
  };
  if (!value.is_array()) throw bad("expected an array of bytes");
  std::vector<std::uint8_t> out;
  out.reserve(value.size());
  for (const Json& b : value) {
    if (!b.is_number_integer() && !b.is_number_unsigned()) throw bad("expected an array of bytes");
    auto v = b.get<std::int64_t>();
    if (v < 0 || v > 255) throw bad("byte out of range: " + std::to_string(v));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

std::shared_ptr<Image> must(Result<std::shared_ptr<Image>> r) {
  if (!r) throw CommandError(r.error());
  return r.value();
}

std::shared_ptr<Image> own_image(AppHandle& app, const Invocation& inv) {
  auto image = image_arg(app, inv, "rid");
  if (!image) throw CommandError("invalid args `rid` for command `" + inv.command + "`: expected a resource id");
  return image;
}

}  // namespace

ImagePlugin::ImagePlugin() : CommandPlugin("image") {
  command("new", [this](const Invocation& inv) -> Json {
    auto width = arg<std::uint32_t>(inv, "width");
    auto height = arg<std::uint32_t>(inv, "height");
    auto image = must(image_from_rgba(width, height, byte_array(inv, "rgba")));
    return app().resources(inv.label).add(image);
  });
  command("from_bytes", [this](const Invocation& inv) -> Json {
    auto bytes = byte_array(inv, "bytes");
    return app().resources(inv.label).add(must(decode_image(bytes)));
  });
  command("from_path", [this](const Invocation& inv) -> Json {
    return app().resources(inv.label).add(must(load_image_file(arg<std::string>(inv, "path"))));
  });
  command("rgba", [this](const Invocation& inv) -> Json { return own_image(app(), inv)->rgba(); });
  command("size", [this](const Invocation& inv) -> Json {
    auto image = own_image(app(), inv);
    return Json{{"width", image->width()}, {"height", image->height()}};
  });
}

}  // namespace purrbox::shell
