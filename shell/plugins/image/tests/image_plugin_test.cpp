/*
 * Exercises the image commands through a headless shell, as a page would call them, and calls the
 * image functions directly in the last two tests. The fixture builds a shell with the resources
 * and image plugins; its call method sends one message, runs the loop until the reply arrives and
 * returns it as an Answer. The tests share the small picture from sample_rgba, which encode turns
 * into file bytes, so the expected pixels are known in advance.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/image/image.h"
#include "shell/plugins/image/image_plugin.h"
#include "shell/plugins/resources/resources_plugin.h"

namespace {

using purrbox::shell::Json;

// One reply: value holds the parsed JSON when ok is true, otherwise error holds the text as sent.
struct Answer {
  bool ok = false;
  Json value;
  std::string error;
};

class ImagePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::unique_ptr<purrbox::shell::Plugin>> builtins;
    builtins.push_back(std::make_unique<purrbox::shell::ResourcesPlugin>());
    builtins.push_back(std::make_unique<purrbox::shell::ImagePlugin>());
    shell_ = purrbox::shell::ShellBuilder()
                 .builtins(std::move(builtins))
                 .build(purrbox::shell::testing::test_app_context(),
                        std::make_unique<purrbox::shell::HeadlessBackend>());
    shell_->run();
  }

  // Answers given later (from_path reads on a thread) are waited for on the loop.
  Answer call(const std::string& cmd, const Json& args, const std::string& label = "main") {
    // Shared with the reply callback, which might still run after call has given up waiting and
    // returned; references to locals would dangle then.
    auto a = std::make_shared<Answer>();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    shell_->page_message(label, true, Json{{"cmd", "plugin:" + cmd}, {"args", args}}.dump(),
                         purrbox::shell::Reply([a, answered](bool ok, std::string t) {
                           // The fields are filled before answered is set, so the waiting loop
                           // never sees a half-written answer.
                           a->ok = ok;
                           if (ok) a->value = Json::parse(t);
                           else a->error = t;
                           answered->store(true);
                         }));
    // The cast is valid because SetUp passes a HeadlessBackend to build.
    auto& loop = static_cast<purrbox::shell::HeadlessBackend&>(shell_->backend());
    // The limit turns a reply that never comes into a failed test instead of a hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered->load() && std::chrono::steady_clock::now() < end) {
      // The thread of from_path only posts its result; the reply is made when drain runs the
      // posted function here.
      loop.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    loop.drain();
    EXPECT_TRUE(answered->load()) << cmd << " was not answered";
    return *a;
  }

  std::unique_ptr<purrbox::shell::Shell> shell_;
};

// A 3 x 2 picture with distinct pixels, one of them half transparent.
std::vector<std::uint8_t> sample_rgba() {
  // The half transparent pixel is the fourth, at bytes 12 to 15, and so the first of the second
  // row. Later checks count on that place.
  return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 128, 200, 100, 50, 255, 1, 2, 3, 255};
}

std::vector<std::uint8_t> encode(const char* type, bool alpha) {
  auto rgba = sample_rgba();
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  // A row is 3 pixels of 4 bytes, 12 in all. The pixbuf's rows may be padded, so they are placed
  // by its own rowstride.
  for (int y = 0; y < 2; ++y)
    std::memcpy(gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p), rgba.data() + y * 12, 12);
  if (!alpha) {
    GdkPixbuf* flat = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
    // Both check colours are 0, so the picture is laid on black at its original size.
    gdk_pixbuf_composite_color(p, flat, 0, 0, 3, 2, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255, 0, 0, 1, 0, 0);
    g_object_unref(p);
    p = flat;
  }
  gchar* buf = nullptr;
  gsize len = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(p, &buf, &len, type, nullptr, nullptr)) << type;
  std::vector<std::uint8_t> out(buf, buf + len);
  g_free(buf);
  g_object_unref(p);
  return out;
}

TEST_F(ImagePluginTest, NewKeepsPixelsAndSize) {
  Answer rid = call("image|new", {{"rgba", sample_rgba()}, {"width", 3}, {"height", 2}});
  ASSERT_TRUE(rid.ok) << rid.error;
  EXPECT_EQ(call("image|size", {{"rid", rid.value}}).value, (Json{{"width", 3}, {"height", 2}}));
  // Compared exactly: the half transparent pixel must come back as 10, 20, 30, 128, with its
  // colours not multiplied by alpha.
  EXPECT_EQ(call("image|rgba", {{"rid", rid.value}}).value, Json(sample_rgba()));
}

TEST_F(ImagePluginTest, BadArgumentsAreRefused) {
  // error is a fragment the reply must contain. For 65536 x 16384 the byte count is 4294967296,
  // which is 0 in 32 bits and would agree with the empty array; the side limit refuses it first.
  const struct {
    const char* cmd;
    Json args;
    const char* error;
  } cases[] = {
      {"image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}, "rgba holds 3 bytes"},
      {"image|new", {{"rgba", Json::array()}, {"width", 0}, {"height", 0}}, "invalid image size"},
      {"image|new", {{"rgba", {1, 2, 3, 300}}, {"width", 1}, {"height", 1}}, "byte out of range"},
      {"image|new", {{"rgba", "abcd"}, {"width", 1}, {"height", 1}}, "invalid args `rgba`"},
      {"image|new", {{"rgba", {1, 2, 3, 4}}, {"width", -1}, {"height", 1}}, "invalid args `width`"},
      // width * height * 4 wraps around in 32 bits.
      {"image|new", {{"rgba", Json::array()}, {"width", 65536}, {"height", 16384}}, "invalid image size"},
      {"image|from_bytes", {{"bytes", {1, 2, 3, 4, 5}}}, "unsupported image format"},
      {"image|from_bytes", {{"bytes", Json::array()}}, "unsupported image format"},
      {"image|from_path", {{"path", "/nonexistent/icon.png"}}, "failed to read image /nonexistent/icon.png"},
      {"image|size", {{"rid", 99}}, "resource id 99 is invalid"},
      {"image|rgba", Json::object(), "invalid args `rid`"},
  };
  for (const auto& c : cases) {
    Answer a = call(c.cmd, c.args);
    EXPECT_FALSE(a.ok) << c.cmd << " " << c.args;
    EXPECT_NE(a.error.find(c.error), std::string::npos) << c.cmd << " " << c.args << " -> " << a.error;
  }
}

TEST_F(ImagePluginTest, DecodesFileFormats) {
  // BMP is written without alpha here, so its expected pixels are worked out separately below.
  const struct {
    const char* type;
    bool alpha;
  } cases[] = {{"png", true}, {"ico", true}, {"bmp", false}};
  for (const auto& c : cases) {
    Answer rid = call("image|from_bytes", {{"bytes", encode(c.type, c.alpha)}});
    ASSERT_TRUE(rid.ok) << c.type << ": " << rid.error;
    EXPECT_EQ(call("image|size", {{"rid", rid.value}}).value, (Json{{"width", 3}, {"height", 2}})) << c.type;
    auto want = sample_rgba();
    // Over black, 10, 20, 30 at alpha 128 come to about half: 30 x 128 / 255 is 15.
    if (!c.alpha) {
      // Flattened on black; every pixel opaque.
      want[12] = 5, want[13] = 10, want[14] = 15;
      for (std::size_t i = 3; i < want.size(); i += 4) want[i] = 255;
    }
    Json got = call("image|rgba", {{"rid", rid.value}}).value;
    // ASSERT and not EXPECT, because the loop below indexes got up to the size of want.
    ASSERT_EQ(got.size(), want.size()) << c.type;
    // A difference of one is allowed for rounding in the blend.
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(got[i].get<int>(), want[i], 1) << c.type << " byte " << i;
  }
}

TEST_F(ImagePluginTest, FromPathAndOwnership) {
  auto path = std::filesystem::temp_directory_path() / "purrbox-image-test.png";
  auto png = encode("png", true);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before from_path opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  Answer rid = call("image|from_path", {{"path", path.string()}});
  // The pixels are in memory by now, so the queries below work without the file.
  std::filesystem::remove(path);
  ASSERT_TRUE(rid.ok) << rid.error;
  EXPECT_EQ(call("image|size", {{"rid", rid.value}}).value, (Json{{"width", 3}, {"height", 2}}));
  // Another page does not see it; closing frees it.
  EXPECT_FALSE(call("image|size", {{"rid", rid.value}}, "preference").ok);
  // This command belongs to the resources plugin, which is why the fixture registers it next to
  // the image plugin.
  EXPECT_TRUE(call("resources|close", {{"rid", rid.value}}).ok);
  EXPECT_FALSE(call("image|size", {{"rid", rid.value}}).ok);
}

// What a hostile page could name: nothing is read whole, nothing blocks, each is refused by name.
TEST_F(ImagePluginTest, FromPathTakesRegularFilesOfAFewMiBOnly) {
  char tmpl[] = "/tmp/purrbox-image-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(tmpl);
  // Nobody opens this FIFO for writing, so an ordinary blocking open for reading would wait
  // forever.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  {
    std::ofstream sparse(dir / "sparse.png", std::ios::binary);
    // One byte written just before the 1 GiB mark makes the file 1073741824 bytes long, with
    // hardly any disk space used where the file system supports holes.
    sparse.seekp((1LL << 30) - 1);
    sparse.put('\0');
  }
  auto png = encode("png", true);
  // This makes 4194305 bytes, a single byte over the cap.
  png.resize(purrbox::shell::kMaxImageFileBytes + 1, 0);  // a valid start, then too long
  std::ofstream(dir / "big.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
  // The link to /dev/zero shows that the target counts and not the name. /proc/self/status is a
  // regular file that reports size 0, so it passes the checks on kind and size, is read, and fails
  // only in the decoder.
  const struct {
    std::string path;
    const char* error;
  } cases[] = {
      {"/dev/zero", "it is not a regular file"},
      {(dir / "zero.png").string(), "it is not a regular file"},
      {(dir / "fifo").string(), "it is not a regular file"},
      {dir.string(), "it is a folder, not a file"},
      {(dir / "sparse.png").string(), "the file is larger than 4 MiB"},
      {(dir / "big.png").string(), "the file is larger than 4 MiB"},
      {"/proc/self/status", "unsupported image format"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    Answer a = call("image|from_path", {{"path", c.path}});
    // Catches a refusal that comes only after blocking or after reading through a huge file. It is
    // shorter than the 20 seconds call would wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.path;
    EXPECT_FALSE(a.ok) << c.path;
    EXPECT_TRUE(a.error.starts_with("failed to read image " + c.path + ": " + c.error)) << a.error;
  }
  std::filesystem::remove_all(dir);
}

TEST(ImageDecode, OversizedPictureIsRefused) {
  // Wider than any side we take.
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 9000, 1);
  // gdk_pixbuf_new leaves the pixels unset, so they are filled to give the PNG defined contents.
  gdk_pixbuf_fill(p, 0);
  gchar* buf = nullptr;
  gsize len = 0;
  // One row of equal pixels compresses to a small file, so only the width of 9000, above the limit
  // of 8192, can lead to the refusal.
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(p, &buf, &len, "png", nullptr, nullptr));
  auto r = purrbox::shell::decode_image(std::span<const std::uint8_t>(reinterpret_cast<std::uint8_t*>(buf), len));
  g_free(buf);
  g_object_unref(p);
  // The decoder shrinks such a picture to 1x1, and that must not come back as a success.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "image too large");
}

TEST(ImageDecode, PixbufRoundTrip) {
  auto image = purrbox::shell::image_from_rgba(3, 2, sample_rgba());
  ASSERT_TRUE(image.ok());
  GdkPixbuf* p = purrbox::shell::image_to_pixbuf(*image.value());
  ASSERT_EQ(gdk_pixbuf_get_width(p), 3);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(p));
  // One rowstride plus 3 is the alpha of the first pixel in the second row, byte 15 of the sample.
  // It shows that rows and channels keep their order.
  EXPECT_EQ(gdk_pixbuf_get_pixels(p)[gdk_pixbuf_get_rowstride(p) + 3], 128);
  g_object_unref(p);
}

}  // namespace
