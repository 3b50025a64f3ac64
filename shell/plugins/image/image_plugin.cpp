/*
 * Offers images to pages as commands: new, from_bytes and from_path store an Image among the
 * caller's resources and answer with its id, and rgba and size read it back by that id. from_path
 * reads on a detached thread and posts the outcome to the shell, while the others answer directly.
 * The Readers block is shared with those threads, so one that finishes late can tell whether the
 * plugin still exists.
 */
#include "shell/plugins/image/image_plugin.h"

#include "shell/plugins/image/image.h"

#include <mutex>
#include <thread>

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
    // Floating-point numbers are refused even when whole, so 255.0 is an error.
    if (!b.is_number_integer() && !b.is_number_unsigned()) throw bad("expected an array of bytes");
    // An unsigned value beyond the signed range turns negative here and is refused below:
    // 18446744073709551615 becomes -1.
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

// Both fields are touched only with the mutex held. running counts the reads that were started and
// have not finished.
struct ImagePlugin::Readers {
  std::mutex mutex;
  AppHandle* app = nullptr;  // null once the plugin is gone
  int running = 0;
};

ImagePlugin::ImagePlugin() : CommandPlugin("image"), readers_(std::make_shared<Readers>()) {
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
  // Read on a thread of its own: a slow disk must not freeze the windows.
  async_command("from_path", [this](Invocation inv) {
    std::string path = arg<std::string>(inv, "path");
    {
      // Test and increment share one lock, so two calls cannot both take the last place. With four
      // reads running, a fifth is refused.
      std::lock_guard lock(readers_->mutex);
      if (readers_->running >= kMaxReadsAtOnce) throw CommandError("too many image files are being read at once");
      ++readers_->running;
    }
    // The thread holds readers and not this, since the plugin may be destroyed while the file is
    // being read.
    std::thread([readers = readers_, path = std::move(path), inv = std::move(inv)]() mutable {
      auto image = std::make_shared<Result<std::shared_ptr<Image>>>(load_image_file(path));
      // Held until post returns: the plugin's destructor waits for this lock, so app cannot be
      // cleared between the null test and the post.
      std::lock_guard lock(readers->mutex);
      --readers->running;
      if (!readers->app) return;  // the shell is gone; the dropped reply settles the call
      AppHandle* app = readers->app;
      app->post([app, image, inv = std::move(inv)] {
        if (!*image) return inv.reply.reject(image->error());
        // A page that reloaded in the meantime has no use for it.
        if (app->channel(inv.label, 0).page != inv.page) return inv.reply.reject("the page was reloaded");
        inv.reply.resolve(app->resources(inv.label).add(image->value()));
      });
    }).detach();
  });
  command("rgba", [this](const Invocation& inv) -> Json { return own_image(app(), inv)->rgba(); });
  command("size", [this](const Invocation& inv) -> Json {
    auto image = own_image(app(), inv);
    return Json{{"width", image->width()}, {"height", image->height()}};
  });
}

ImagePlugin::~ImagePlugin() {
  // Waits for a thread that is just posting its result; threads that finish later find null and
  // drop theirs.
  std::lock_guard lock(readers_->mutex);
  readers_->app = nullptr;
}

void ImagePlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  std::lock_guard lock(readers_->mutex);
  readers_->app = &app;
}

}  // namespace purrbox::shell
