// Icon files in a folder others may reach: a name someone planted (a link, a file) is passed over
// and what it points at stays as it was; folders others may write in are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/plugins/tray/icon_file.h"

namespace purrbox::shell::tray_files {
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
  EXPECT_TRUE(check_icon_folder((root_ / "missing" / "icons").string())) << "made private when first used";
  std::ofstream(root_ / "plain") << "x";
  EXPECT_FALSE(check_icon_folder((root_ / "plain").string()));

  struct stat st {};
  st.st_mode = S_IFDIR | 0700;
  st.st_uid = ::getuid() + 1;
  EXPECT_EQ(folder_refusal(st, ::getuid()), "belongs to another user");
}

}  // namespace
}  // namespace purrbox::shell::tray_files
