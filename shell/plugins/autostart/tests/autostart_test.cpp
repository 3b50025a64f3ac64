/*
 * Checks the autostart entry on real files: what enable writes, what is_enabled makes of entries
 * edited by others, and what disable removes. Exec lines are read back twice, by parse_exec and by
 * GLib's key-file and shell parsing, so a quoting mistake shared by the writer and parse_exec
 * still shows up. The fixture gives each test a temporary folder of its own and deletes it
 * afterwards.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/plugins/autostart/autostart.h"

namespace fs = std::filesystem;
using purrbox::shell::autostart::Autostart;
using purrbox::shell::autostart::AutostartError;

namespace {

class AutostartTest : public ::testing::Test {
 protected:
  AutostartTest() {
    std::string tmpl = (fs::temp_directory_path() / "purrbox-autostart-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
  }
  ~AutostartTest() override { fs::remove_all(root); }
  fs::path root;
  // Two levels below root and not created here, so enable must make the missing folders itself.
  fs::path dir() const { return root / "config" / "autostart"; }
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The command line a desktop builds from the entry: GLib's key-file reading and shell splitting,
// then the "%%" field code.
std::vector<std::string> exec_as_glib_reads_it(const fs::path& entry) {
  GKeyFile* kf = g_key_file_new();
  GError* err = nullptr;
  std::vector<std::string> out;
  // A file GLib cannot load fails the test and gives an empty list, which cannot equal the command
  // lines expected here.
  if (!g_key_file_load_from_file(kf, entry.c_str(), G_KEY_FILE_NONE, &err)) {
    ADD_FAILURE() << err->message;
    g_error_free(err);
    g_key_file_free(kf);
    return out;
  }
  // No error is asked for: a missing Exec key gives null, err stays unset and the list comes back
  // empty.
  char* exec = g_key_file_get_string(kf, "Desktop Entry", "Exec", nullptr);
  int argc = 0;
  char** argv = nullptr;
  if (exec != nullptr && g_shell_parse_argv(exec, &argc, &argv, &err)) {
    for (int i = 0; i < argc; ++i) {
      std::string a = argv[i];
      // Halves each "%%" and steps past the percent sign it keeps, so "%%%%" becomes "%%" and is
      // not reduced again to a single one.
      for (std::size_t p = 0; (p = a.find("%%", p)) != std::string::npos; ++p) a.erase(p, 1);
      out.push_back(a);
    }
    g_strfreev(argv);
  } else if (err != nullptr) {
    ADD_FAILURE() << err->message;
    g_error_free(err);
  }
  g_free(exec);
  g_key_file_free(kf);
  return out;
}

TEST_F(AutostartTest, EnableQueryDisableQueryWithAwkwardPaths) {
  // After a plain path come ones with characters that some layer treats specially: spaces, quotes,
  // backslashes, dollar signs, backticks, a percent sign, a tab and non-ASCII text.
  const std::string executables[] = {
      "/opt/PurrBox/purrbox",
      "/opt/purr box/bin/purrbox",
      "/home/u/it's \"quoted\"/purrbox",
      "/home/u/back\\slash\\\\twice/purrbox",
      "/home/u/$HOME/`id`/purrbox",
      "/home/u/100% cat/purrbox",
      "/home/u/tab\there/purrbox",
      "/home/u/猫咪/purrbox",
  };
  for (const auto& exe : executables) {
    SCOPED_TRACE(exe);
    Autostart a(dir(), "PurrBox", exe);
    EXPECT_EQ(a.entry_path(), dir() / "PurrBox.desktop");
    EXPECT_FALSE(a.is_enabled());
    a.enable();
    EXPECT_TRUE(a.is_enabled());
    const std::string text = read_text(a.entry_path());
    // The 6 skips the newline and "Exec=", so from is the first character of the value, which runs
    // to the next newline.
    const auto from = text.find("\nExec=") + 6;
    const std::string exec_value = text.substr(from, text.find('\n', from) - from);
    EXPECT_EQ(purrbox::shell::autostart::parse_exec(exec_value), std::vector<std::string>{exe});
    EXPECT_EQ(exec_as_glib_reads_it(a.entry_path()), std::vector<std::string>{exe});
    a.disable();
    EXPECT_FALSE(a.is_enabled());
    EXPECT_FALSE(fs::exists(a.entry_path()));
    EXPECT_THROW(a.disable(), AutostartError);  // nothing to remove
  }
}

TEST_F(AutostartTest, EntrySwitchedOffByTheDesktopReadsOff) {
  // Hidden=true or X-GNOME-Autostart-enabled=false turns an entry off, also with spaces around the
  // equals sign. The last entry stays on because one of its Hidden lines is a comment and the
  // other belongs to a different group.
  const std::pair<const char*, bool> entries[] = {
      {"[Desktop Entry]\nType=Application\nExec=/x\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=/x\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=/x\nHidden = true\n", false},
      {"[Desktop Entry]\nExec=/x\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"# Hidden=true\n[Desktop Entry]\nExec=/x\n[Desktop Action a]\nHidden=true\n", true},
  };
  // One object reads all the variants, so is_enabled has to look at the file anew on each call.
  Autostart a(dir(), "PurrBox", "/opt/p");
  for (const auto& [text, on] : entries) {
    SCOPED_TRACE(text);
    fs::create_directories(dir());
    std::ofstream(a.entry_path()) << text;
    EXPECT_EQ(a.is_enabled(), on);
  }
  // Something that is no entry file is an error, not a state.
  fs::remove(a.entry_path());
  fs::create_directories(a.entry_path());
  EXPECT_THROW(a.is_enabled(), AutostartError);
  // remove also deletes an empty folder, which clears the path for the file written next.
  fs::remove(a.entry_path());
  // Enabling again switches it back on; disabling a switched-off entry removes it.
  std::ofstream(a.entry_path()) << "[Desktop Entry]\nHidden=true\n";
  a.enable();
  EXPECT_TRUE(a.is_enabled());
  std::ofstream(a.entry_path()) << "[Desktop Entry]\nHidden=true\n";
  a.disable();
  EXPECT_FALSE(fs::exists(a.entry_path()));
}

TEST_F(AutostartTest, EntryIsACompleteDesktopFile) {
  Autostart a(dir(), "PurrBox", "/opt/purr box/purrbox");
  a.enable();
  // The whole text is compared, so the order of the keys and the final newline count too.
  EXPECT_EQ(read_text(a.entry_path()),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=PurrBox\n"
            "Exec=\"/opt/purr box/purrbox\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  GKeyFile* kf = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_file(kf, a.entry_path().c_str(), G_KEY_FILE_NONE, nullptr));
  g_key_file_free(kf);

  // "two words" must stay one argument, and "50%" must come back with its single percent sign.
  Autostart with_args(dir(), "Other", "/opt/p", {"--hidden", "two words", "50%"});
  with_args.enable();
  EXPECT_EQ(exec_as_glib_reads_it(with_args.entry_path()),
            (std::vector<std::string>{"/opt/p", "--hidden", "two words", "50%"}));
  // The name becomes part of the file name: "../PurrBox" would put the entry one level above the
  // autostart folder.
  EXPECT_THROW(Autostart(dir(), "../PurrBox", "/opt/p"), AutostartError);
}

TEST(ExecParsing, MalformedValuesAreErrors) {
  // In turn: a quote that is never closed, a backslash before a character that takes no escape,
  // and a field code inside quotes.
  for (const char* bad : {"\"open", "\"a\\q\"", "\"%f\""}) {
    EXPECT_THROW(purrbox::shell::autostart::parse_exec(bad), AutostartError) << bad;
  }
  // Two spaces separate like one, and "%%b" yields the literal text "%b" instead of a field code.
  EXPECT_EQ(purrbox::shell::autostart::parse_exec("/bin/x  --a %%b"),
            (std::vector<std::string>{"/bin/x", "--a", "%b"}));
}

}  // namespace
