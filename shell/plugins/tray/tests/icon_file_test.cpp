// Icon files in a folder others may reach: a name someone planted (a link, a file) is passed over
// and what it points at stays as it was; folders others may write in, or that are not there, are
// refused; the shell's own folder is made private, and only its own stale icon files are swept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/plugins/tray/icon_file.h"

namespace purrbox::shell::tray {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class IconFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/purrbox-icon-file-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    dir_ = root_ / "icons";
    fs::create_directory(dir_);
    ::chmod(dir_.c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_, dir_;
};

TEST_F(IconFileTest, PlantedNamesAreNeverFollowedNorReplaced) {
  const fs::path victim = root_ / "victim.txt";
  std::ofstream(victim) << "the user's own";
  fs::create_symlink(victim, dir_ / "icon-1-1.png");
  fs::create_symlink(root_ / "nothing-here", dir_ / "icon-1-2.png");  // a link to nothing
  std::ofstream(dir_ / "icon-1-3.png") << "someone's";
  std::uint64_t serial = 0;
  auto made = create_icon_file(dir_.string(), "icon-1-", serial, "PNG-BYTES");
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, (dir_ / "icon-1-4.png").string());
  EXPECT_EQ(serial, 4u);
  EXPECT_EQ(read(*made), "PNG-BYTES");
  struct stat st {};
  ASSERT_EQ(::lstat(made->c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read(victim), "the user's own");
  EXPECT_FALSE(fs::exists(root_ / "nothing-here"));
  EXPECT_EQ(read(dir_ / "icon-1-3.png"), "someone's");
}

TEST_F(IconFileTest, AFolderFullOfPlantedNamesGivesAnError) {
  for (int n = 1; n <= 40; ++n) fs::create_symlink(root_ / "victim", dir_ / ("icon-" + std::to_string(n) + ".png"));
  std::uint64_t serial = 0;
  auto made = create_icon_file(dir_.string(), "icon-", serial, "x");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("taken"), std::string::npos) << made.error();
  EXPECT_FALSE(fs::exists(root_ / "victim"));
}

TEST_F(IconFileTest, FoldersOthersMayWriteInAreRefused) {
  struct Case {
    const char* what;
    mode_t mode;
    bool fit;
  };
  const Case cases[] = {
      {"private", 0700, true},
      {"others may read", 0755, true},
      {"shared like /tmp", 01777, false},
      {"group may write", 0770, false},
      {"world may write", 0703, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod(dir_.c_str(), c.mode), 0);
    EXPECT_EQ(static_cast<bool>(check_icon_folder(dir_.string())), c.fit) << check_icon_folder(dir_.string()).error();
    std::uint64_t serial = 0;
    auto made = create_icon_file(dir_.string(), "c-", serial, "x");
    EXPECT_EQ(static_cast<bool>(made), c.fit);
    if (!c.fit) {
      EXPECT_NE(made.error().find("other users"), std::string::npos) << made.error();
    }
    if (made) fs::remove(*made);
  }
  struct stat st {};
  st.st_mode = S_IFDIR | 0700;
  st.st_uid = ::getuid() + 1;
  EXPECT_EQ(folder_refusal(st, ::getuid()), "belongs to another user");
}

// A page's folder must be there: nothing is made along its path, where a folder could take the
// place of a file the user needs (~/.ssh/authorized_keys, an autostart entry).
TEST_F(IconFileTest, AFolderAPageNamesMustBeThereAlready) {
  std::ofstream(root_ / "plain") << "x";
  const struct {
    fs::path dir;
    const char* why;
  } refused[] = {
      {root_ / "ssh" / "authorized_keys", "does not exist"},
      {root_ / "missing" / "icons", "does not exist"},
      {root_ / "plain", "is not a folder"},
      {root_ / "plain" / "icons", "cannot be used: Not a directory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.dir.string());
    Status s = check_icon_folder(c.dir.string());
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "the icon folder " + c.dir.string() + " " + c.why);
    std::uint64_t serial = 0;
    EXPECT_FALSE(create_icon_file(c.dir.string(), "i-", serial, "x"));
  }
  EXPECT_FALSE(fs::exists(root_ / "ssh"));
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "plain"));
  // A link to a fit folder is that folder.
  fs::create_directory_symlink(dir_, root_ / "link");
  EXPECT_TRUE(check_icon_folder((root_ / "link").string()));
}

// The shell's own folder is made private, with what leads to it; one that is there keeps its mode.
TEST_F(IconFileTest, TheDefaultFolderIsMadePrivate) {
  const char* was = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = was ? was : "";
  ::setenv("XDG_RUNTIME_DIR", (root_ / "run" / "user").c_str(), 1);
  const std::string dir = default_icon_dir();
  if (was) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(dir, (root_ / "run" / "user" / "purrbox").string());
  prepare_icon_dir(dir);
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(check_icon_folder(dir));
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  prepare_icon_dir(dir);
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Only icon files of shells that are gone go: our own names with a pid no process has, regular
// files of this user. Everything else in the folder stays.
TEST_F(IconFileTest, TheSweepTakesOnlyIconFilesOfShellsThatAreGone) {
  const std::string me = std::to_string(::getpid());
  const std::string gone = "999999999";  // beyond any pid the kernel gives
  const std::string prefix(kIconFilePrefix);
  const char* user = "holiday-2019-1.png";
  const std::string stale = prefix + "purrbox-tray-" + gone + "-3.png";
  const std::string kept[] = {
      user,
      prefix + "purrbox-tray-" + me + "-1.png",  // this shell's own
      prefix + "purrbox-tray-" + gone + "-3.txt",
      prefix + "purrbox-tray-" + gone + "-x.png",
      prefix + gone + "-3.png",  // no id before the pid
      prefix + "notes.png",
  };
  std::ofstream(dir_ / stale) << "stale";
  for (const auto& name : kept) std::ofstream(dir_ / name) << "keep";
  const std::string linked = prefix + "purrbox-tray-" + gone + "-4.png";
  fs::create_symlink(root_ / "victim", dir_ / linked);
  std::ofstream(root_ / "victim") << "the user's own";
  sweep_stale_icons(dir_.string());
  EXPECT_FALSE(fs::exists(dir_ / stale));
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / linked)));
  EXPECT_EQ(read(root_ / "victim"), "the user's own");
}

}  // namespace
}  // namespace purrbox::shell::tray
