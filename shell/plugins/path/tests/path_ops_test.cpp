/*
 * Pins the path functions with tables of inputs and expected answers. They work on text alone: no
 * path here has to exist, and resolve is given its working folder as an argument.
 */
#include <gtest/gtest.h>

#include "shell/plugins/path/path_ops.h"

namespace pp = purrbox::shell::path;

namespace {

struct Case {
  const char* in;
  const char* out;
};

TEST(PathOps, Normalize) {
  // A ".." with nothing left to remove is kept in a relative path ("a/../../b" gives "../b") but
  // dropped at the root ("/../a" gives "/a").
  const Case cases[] = {
      {"", "."},           {".", "."},          {"/", "/"},         {"//a//b/", "/a/b"},
      {"a/./b", "a/b"},    {"a/../b", "b"},     {"a/..", "."},      {"../a", "../a"},
      {"a/../../b", "../b"}, {"/../a", "/a"},   {"/a/b/../../..", "/"}, {"./../.", ".."},
      {"a/b/c/../../d", "a/d"}, {"..a/b..", "..a/b.."},
  };
  for (const auto& c : cases) EXPECT_EQ(pp::normalize(c.in), c.out) << c.in;
}

TEST(PathOps, DirnameBasenameExtname) {
  struct Row {
    const char* in;
    const char* dir;
    const char* base;
    const char* ext;
  };
  // The extension starts at the name's last dot, unless that dot opens the name: ".bashrc" has
  // none, ".a.b" has ".b", and "a." has just ".".
  const Row rows[] = {
      {"/a/b/c.txt", "/a/b", "c.txt", ".txt"},
      {"/a/b/", "/a", "b", ""},
      {"a", ".", "a", ""},
      {"/", "/", "", ""},
      {"/a", "/", "a", ""},
      {"", ".", "", ""},
      {"a//b.tar.gz//", "a", "b.tar.gz", ".gz"},
      {"/x/.bashrc", "/x", ".bashrc", ""},
      {"x/..", "x", "..", ""},
      {"x/a.", "x", "a.", "."},
      {"x/.a.b", "x", ".a.b", ".b"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(pp::dirname(r.in), r.dir) << r.in;
    EXPECT_EQ(pp::basename(r.in), r.base) << r.in;
    EXPECT_EQ(pp::extname(r.in), r.ext) << r.in;
  }
  EXPECT_EQ(pp::basename("/a/b.txt", ".txt"), "b");
  EXPECT_EQ(pp::basename("/a/.txt", ".txt"), ".txt");  // never cut down to nothing
  EXPECT_EQ(pp::basename("/a/b.txt", ".md"), "b.txt");
}

TEST(PathOps, JoinResolveIsAbsolute) {
  EXPECT_EQ(pp::join({"a", "b", "../c"}), "a/c");
  EXPECT_EQ(pp::join({"/a/", "", "/b/"}), "/a/b");  // joining never restarts at an absolute part
  EXPECT_EQ(pp::join({}), ".");
  EXPECT_EQ(pp::join({"", ""}), ".");
  EXPECT_EQ(pp::join({"..", "..", "x"}), "../../x");

  EXPECT_EQ(pp::resolve({}, "/work"), "/work");
  EXPECT_EQ(pp::resolve({"a", "b"}, "/work"), "/work/a/b");
  // The last absolute part wins: "/etc" discards both "/work" and "a", then "x/../y" folds to "y".
  EXPECT_EQ(pp::resolve({"a", "/etc", "x/../y"}, "/work"), "/etc/y");
  EXPECT_EQ(pp::resolve({"../../../.."}, "/work/a"), "/");

  EXPECT_TRUE(pp::is_absolute("/"));
  EXPECT_FALSE(pp::is_absolute("a/b"));
  EXPECT_FALSE(pp::is_absolute(""));
  // A tilde is an ordinary character here, not the home folder.
  EXPECT_FALSE(pp::is_absolute("~/a"));
}

}  // namespace
