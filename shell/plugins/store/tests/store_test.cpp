#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/plugins/store/tests/fake_scheduler.h"
#include "shell/plugins/store/json_layout.h"
#include "shell/plugins/store/store.h"
#include "shell/plugins/store/tests/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using purrbox::shell::store::StoreCollection;
using purrbox::shell::store::StoreError;
using purrbox::shell::store::StoreOptions;
using purrbox::shell::store::testing::FakeScheduler;
using purrbox::shell::store::testing::read_text;
using purrbox::shell::store::testing::TempDir;
using purrbox::shell::store::testing::write_text;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path base = tmp.path() / "config" / "com.purrbox.desktop";
  FakeScheduler clock;
  StoreCollection stores{base, clock};
};

// Each case's values, in a form the file must not keep (2.0, -0.0, \/ and \u escapes, keys out of
// order), saved through the store and compared byte for byte with a file written by hand.
TEST_F(StoreTest, SavedFileMatchesGoldenLayout) {
  const std::pair<const char*, const char*> cases[] = {
      {"empty", R"({})"},
      {"settings", R"({"settings": {"visible": true, "passThrough": false, "alwaysOnTop": true,
        "scale": 125, "opacity": 100, "hideOnHover": false, "hideOnHoverDelay": 0.5,
        "keepInScreen": true, "position": {"y": -8, "x": 1520}, "autoAcceptPetRequests": false,
        "taskbarVisible": false, "trayVisible": true, "language": "zh-CN",
        "desktopCatId": "00000000-0000-0000-0000-000000000001", "desktopPublicCatId": "abc",
        "desktopCatGifUrl": "https://img.example/cat/walk.gif", "desktopCatSleepGifUrl": "",
        "desktopCatCuteGifUrl": ""}})"},
      {"nested", R"({"d": {"e": {"f": {}}}, "c": [1, {"k": null}, ["x"]], "b": [], "a": {}})"},
      {"escapes", R"({"s": "quote\" back\\ slash\/ \b\f\n\r\t \u0001\u001F\u0000 )"
                  "\x7f"
                  R"(", "tab\tkey": 1})"},
      {"non_ascii", R"({"文字": "猫咪 \u00e9 \ud83d\ude3a", "z": 1, "é": 2, "A": 3})"},
      {"numbers", R"({"n": {"int": 100, "negWhole": -3, "wholeFloat": 2.0, "half": 0.5,
        "sum": 0.30000000000000004, "big": 1e21, "bigWhole": 1.2345678901234568e20,
        "tiny": 15e-8, "small": 1e-6, "maxU64": 18446744073709551615,
        "minI64": -9223372036854775808, "negFloat": -2.5, "negZero": -0.0,
        "wholeHuge": 1e300}})"},
  };
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    const json values = json::parse(input);
    auto store = stores.load(std::string(name) + ".json");
    for (const auto& [k, v] : values.items()) store->set(k, v);
    store->save();
    const std::string golden = read_text(fs::path(PURRBOX_STORE_GOLDEN_DIR) / (std::string(name) + ".json"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(read_text(base / (std::string(name) + ".json")), golden);
    // What the file holds reads back as what was stored (-0 aside, which JSON text cannot keep).
    if (std::string(name) != "numbers") {
      EXPECT_EQ(json::parse(golden), values);
    }
  }
}

TEST(StoreLayout, NumbersReadBackExactly) {
  const double samples[] = {0.1, 1.0 / 3, 123.456, 5e-324, 1.7976931348623157e308, 1e20, 1e21,
                            -1e-7, 4.35, 9007199254740992.0, 2.5e-6, 1e-6, 1e6, -7.0};
  for (const double d : samples) {
    const std::string text = purrbox::shell::store::format_number(d);
    EXPECT_EQ(json::parse(text).get<double>(), d) << text;
    if (std::abs(d) < 1e21 && d == std::trunc(d)) {
      EXPECT_EQ(text.find_first_of(".e"), std::string::npos) << text;
    }
  }
}

TEST_F(StoreTest, OnePathIsOneStoreForEveryCaller) {
  // The two windows each open the store, one by a relative and one by an absolute path.
  auto from_main = stores.load("pet-settings.json");
  auto from_preference = stores.load((base / "./pet-settings.json").string(),
                                     StoreOptions::from_json({{"autoSave", false}}));
  ASSERT_EQ(from_main, from_preference);
  EXPECT_EQ(stores.find("pet-settings.json"), from_main);
  EXPECT_EQ(stores.find("other.json"), nullptr);

  from_main->set("settings", {{"scale", 125}});
  EXPECT_EQ(from_preference->get("settings"), std::pair(json{{"scale", 125}}, true));
  EXPECT_EQ(from_preference->get("missing"), std::pair(json(nullptr), false));
  EXPECT_TRUE(from_preference->erase("settings"));
  EXPECT_FALSE(from_main->has("settings"));
  EXPECT_FALSE(from_main->erase("settings"));
}

TEST_F(StoreTest, QueriesResetAndClear) {
  auto store = stores.load("s.json", StoreOptions::from_json({{"defaults", {{"a", 1}}}}));
  EXPECT_EQ(store->get("a"), std::pair(json(1), true));
  store->set("b", "two");
  store->set("a", 3);
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(store->values(), (std::vector<json>{3, "two"}));
  EXPECT_EQ(store->entries().at(1), std::pair(std::string("b"), json("two")));
  EXPECT_EQ(store->length(), 2u);
  store->reset();
  EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, json>>{{"a", 1}}));
  store->clear();
  EXPECT_EQ(store->length(), 0u);
  EXPECT_THROW(StoreOptions::from_json({{"autoSave", "soon"}}), StoreError);
  EXPECT_THROW(StoreOptions::from_json({{"defaults", 3}}), StoreError);
}

TEST_F(StoreTest, SetSavesAfterQuietPeriodAndExplicitSaveCancelsTimer) {
  auto store = stores.load("pet-settings.json");
  const fs::path file = base / "pet-settings.json";
  store->set("k", 1);
  clock.advance(60ms);
  store->set("k", 2);  // restarts the 100 ms wait
  clock.advance(99ms);
  EXPECT_FALSE(fs::exists(file));
  clock.advance(1ms);
  EXPECT_EQ(read_text(file), "{\n  \"k\": 2\n}");
  EXPECT_EQ(clock.pending(), 0u);

  store->set("k", 3);
  store->save();
  EXPECT_EQ(clock.pending(), 0u);
  EXPECT_EQ(read_text(file), "{\n  \"k\": 3\n}");
  // Deleting, clearing and resetting are changes too.
  store->erase("k");
  EXPECT_EQ(clock.pending(), 1u);
  clock.advance(100ms);
  EXPECT_EQ(read_text(file), "{}");

  auto manual = stores.load("manual.json", StoreOptions::from_json({{"autoSave", false}}));
  manual->set("k", 1);
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(StoreTest, ExitSavesEveryOpenStore) {
  auto a = stores.load("a.json");
  auto b = stores.load("deep/er/b.json", StoreOptions::from_json({{"autoSave", false}}));
  a->set("x", true);
  b->set("y", false);
  stores.save_all();
  EXPECT_EQ(clock.pending(), 0u);
  EXPECT_EQ(read_text(base / "a.json"), "{\n  \"x\": true\n}");
  EXPECT_EQ(read_text(base / "deep/er/b.json"), "{\n  \"y\": false\n}");
  // Nothing is left beside the files.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(base)) ++n;
  EXPECT_EQ(n, 4u);  // a.json, deep, deep/er, deep/er/b.json
}

TEST_F(StoreTest, DamagedFileOpensEmptyAndIsKeptAside) {
  const std::pair<const char*, const char*> damaged[] = {
      {"torn.json", "{\n  \"settings\": {\n    \"sca"}, {"array.json", "[1, 2]"},
      {"binary.json", "\xff\xfe{}"}, {"number.json", "42"},
  };
  for (const auto& [name, text] : damaged) {
    SCOPED_TRACE(name);
    write_text(base / name, text);
    auto store = stores.load(name);
    EXPECT_EQ(store->length(), 0u);
    EXPECT_EQ(read_text(base / (std::string(name) + ".corrupt")), text);
    store->set("k", 1);
    store->save();
    EXPECT_EQ(read_text(base / name), "{\n  \"k\": 1\n}");
  }
  // A second damaged copy does not replace the first one kept.
  write_text(base / "twice.json", "first");
  write_text(base / "twice.json.corrupt", "older");
  stores.load("twice.json");
  EXPECT_EQ(read_text(base / "twice.json.corrupt"), "older");
  EXPECT_EQ(read_text(base / "twice.json.corrupt-1"), "first");

  // An empty file is simply empty.
  write_text(base / "empty.json", "");
  EXPECT_EQ(stores.load("empty.json")->length(), 0u);
  EXPECT_FALSE(fs::exists(base / "empty.json.corrupt"));
}

// EMFILE stands for every transient failure (EIO alike): the file is sound, only unreadable now.
TEST_F(StoreTest, AFileThatCannotBeReadNowIsAnErrorAndStaysAsItIs) {
  const std::string good = "{\n  \"settings\": {\n    \"scale\": 125\n  }\n}";
  write_text(base / "pet-settings.json", good);
  std::vector<int> held;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  std::string error;
  try {
    stores.load("pet-settings.json");
  } catch (const StoreError& e) {
    error = e.what();
  }
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_NE(error.find("Too many open files"), std::string::npos) << error;
  EXPECT_EQ(read_text(base / "pet-settings.json"), good);
  EXPECT_FALSE(fs::exists(base / "pet-settings.json.corrupt"));
  // Once files can be opened again, the same path opens with what the file holds.
  EXPECT_EQ(stores.load("pet-settings.json")->get("settings").first, (json{{"scale", 125}}));
}

// Only this file's own leftovers go: ".<name>.tmp-" and mkostemp's six characters.
TEST_F(StoreTest, OpeningRemovesTheTemporaryFilesOfAKilledSave) {
  write_text(base / "s.json", "{\"k\": 1}");
  write_text(base / ".s.json.tmp-Ab3xYz", std::string(770 * 1024, 'x'));
  write_text(base / ".s.json.tmp-QQQQQQ", "{");
  const char* others[] = {".s.json.tmp-toolong1", ".t.json.tmp-Ab3xYz", "s.json.tmp-Ab3xYz", ".s.json.tmp-",
                          "holiday.json"};
  for (const char* name : others) write_text(base / name, "keep");
  fs::create_directories(base / ".s.json.tmp-folder");
  EXPECT_EQ(stores.load("s.json")->get("k").first, 1);
  EXPECT_FALSE(fs::exists(base / ".s.json.tmp-Ab3xYz"));
  EXPECT_FALSE(fs::exists(base / ".s.json.tmp-QQQQQQ"));
  for (const char* name : others) EXPECT_EQ(read_text(base / name), "keep") << name;
  EXPECT_TRUE(fs::is_directory(base / ".s.json.tmp-folder"));
}

TEST_F(StoreTest, ReloadReadsTheFileButKeepsValuesWhenItIsDamaged) {
  auto store = stores.load("r.json");
  store->set("k", 1);
  store->save();
  store->set("k", 2);
  store->reload();
  EXPECT_EQ(store->get("k").first, 1);
  EXPECT_EQ(clock.pending(), 0u);  // the dropped change is not saved later either

  write_text(base / "r.json", "{oops");
  EXPECT_THROW(store->reload(), StoreError);
  EXPECT_EQ(store->get("k").first, 1);
  EXPECT_EQ(read_text(base / "r.json"), "{oops");

  fs::remove(base / "r.json");
  store->reload();
  EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreTest, ExistingFileIsRead) {
  write_text(base / "pet-settings.json", "{\"settings\": {\"scale\": 150}, \"n\": 1.0}");
  auto store = stores.load("pet-settings.json", StoreOptions::from_json({{"defaults", {{"n", 0}, {"d", 1}}}}));
  EXPECT_EQ(store->get("settings").first, (json{{"scale", 150}}));
  EXPECT_EQ(store->get("n").first, 1.0);  // the file wins over the defaults
  EXPECT_EQ(store->get("d").first, 1);
}

TEST_F(StoreTest, PathsOutsideTheFolderAreRefused) {
  const fs::path outside = tmp.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(base);
  fs::create_directory_symlink(outside, base / "escape");
  write_text(outside / "secret.json", "{\"secret\": 1}");
  fs::create_symlink(outside / "secret.json", base / "linked.json");

  const std::string refused[] = {
      "",
      ".",
      "../x.json",
      "a/../../x.json",
      "a/../b.json",  // never climbs out, but ".." is refused outright
      "/etc/passwd",
      outside.string() + "/x.json",
      base.string(),
      base.string() + "/",
      base.string() + "-other/x.json",  // a sibling folder that shares the name as a prefix
      "escape/x.json",
      "linked.json",
      std::string("a\0b", 3),
  };
  for (const auto& p : refused) {
    SCOPED_TRACE(p);
    try {
      stores.load(p);
      ADD_FAILURE() << "accepted";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()), "");
    }
  }
  EXPECT_EQ(read_text(outside / "secret.json"), "{\"secret\": 1}");

  // A symlink put in place after opening is caught at save time.
  auto store = stores.load("later/s.json");
  fs::create_directory_symlink(outside, base / "later");
  store->set("k", 1);
  EXPECT_THROW(store->save(), StoreError);
  EXPECT_FALSE(fs::exists(outside / "s.json"));
}

// The shell keeps its lock in this folder: no page may load, and so replace, it or its siblings.
TEST_F(StoreTest, TheShellsOwnFilesAreNotTheStores) {
  write_text(base / ".instance.lock", "4242\n");
  const std::string refused[] = {
      ".instance.lock",
      "./.instance.lock",
      base.string() + "/.instance.lock",
      ".instance.lock.corrupt",
      ".pet-settings.json.tmp-a1b2c3",
      ".pet-settings.json.saving",
      "cats/.hidden.json",
      ".cats/x.json",
  };
  for (const auto& p : refused) {
    SCOPED_TRACE(p);
    try {
      stores.load(p);
      ADD_FAILURE() << "accepted";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()).find("keeps for itself"), std::string::npos) << e.what();
    }
    EXPECT_THROW(stores.find(p), StoreError);
  }
  EXPECT_EQ(read_text(base / ".instance.lock"), "4242\n");
  // Dots inside a name are as before.
  EXPECT_NO_THROW(stores.load("cats.v2/pet.settings.json"));
}

// A dotfile manager made the settings file a link into its own folder: it is read through the
// link and written beside the link's target, and stays a link. Other names are not followed.
TEST_F(StoreTest, TheSettingsFileIsFollowedThroughTheUsersLink) {
  const fs::path dotfiles = tmp.path() / "dotfiles" / "purrbox";
  write_text(dotfiles / "settings.json", "{\"settings\": {\"scale\": 150}}");
  fs::create_directories(base);
  fs::create_symlink(dotfiles / "settings.json", base / "pet-settings.json");
  fs::create_symlink(dotfiles / "settings.json", base / "other.json");
  fs::create_directories(base / "sub");
  fs::create_symlink(dotfiles / "settings.json", base / "sub" / "pet-settings.json");
  StoreCollection linked{base, clock, {"pet-settings.json"}};

  auto store = linked.load("pet-settings.json");
  EXPECT_EQ(store->get("settings").first, (json{{"scale", 150}}));
  store->set("settings", json{{"scale", 125}});
  store->save();
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(base / "pet-settings.json")));
  EXPECT_EQ(json::parse(read_text(dotfiles / "settings.json")), (json{{"settings", {{"scale", 125}}}}));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dotfiles)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"settings.json"}) << "no temporary file left";
  EXPECT_EQ(linked.load(base.string() + "/pet-settings.json"), store) << "one store for both spellings";

  for (const char* p : {"other.json", "sub/pet-settings.json"}) {
    SCOPED_TRACE(p);
    EXPECT_THROW(linked.load(p), StoreError);
  }
  EXPECT_THROW(stores.load("pet-settings.json"), StoreError) << "only the names the shell was given";
}

// The user made the settings file readable by others, or a second name of a dotfile (a hard
// link): a save keeps the mode, the owner and group where the process may, and every name.
TEST_F(StoreTest, ASaveKeepsTheFileAsTheUserMadeIt) {
  const fs::path dotfiles = tmp.path() / "dotfiles";
  const struct {
    const char* what;
    mode_t mode;
    bool linked;
  } cases[] = {
      {"readable by all", 0644, false},
      {"readable by its group", 0640, false},
      {"private", 0600, false},
      {"a second name of a dotfile", 0644, true},
      {"a second name, private", 0600, true},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = base / "pet-settings.json";
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove_all(dotfiles, ec);
    write_text(file, "{\"settings\": {\"scale\": 100}}");
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    // Root may keep a file another user's; anyone else keeps their own.
    if (root) {
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    if (c.linked) {
      fs::create_directories(dotfiles);
      fs::create_hard_link(file, dotfiles / "purrbox.json");
    }
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    StoreCollection fresh{base, clock};
    auto store = fresh.load("pet-settings.json");
    for (int scale : {125, 50}) {  // longer, then shorter than what it replaces
      store->set("settings", json{{"scale", scale}});
      store->save();
      const json saved = json::parse(read_text(file));
      EXPECT_EQ(saved, (json{{"settings", {{"scale", scale}}}}));
      struct stat after {};
      ASSERT_EQ(::stat(file.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      if (c.linked) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(json::parse(read_text(dotfiles / "purrbox.json")), saved);
      }
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(base)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"pet-settings.json"}) << "no temporary file or journal left";
  }
  // A file the store makes is private.
  auto made = stores.load("new.json");
  made->set("k", 1);
  made->save();
  struct stat st {};
  ASSERT_EQ(::stat((base / "new.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A save of a linked file killed while writing it through: the file holds the start of the new
// record over the old one, its journal the whole new record. The next open takes the journal's
// record, writes it through so that both names hold it, and deletes the journal; later saves
// are written through as before.
TEST_F(StoreTest, ASaveKilledWhileWritingThroughIsFinishedByTheNextOpen) {
  const fs::path file = base / "pet-settings.json";
  const fs::path other = tmp.path() / "dotfiles" / "purrbox.json";
  const std::string old_text = purrbox::shell::store::write_layout(json{{"settings", {{"language", "en"}, {"scale", 100}}}});
  const std::string new_text = purrbox::shell::store::write_layout(json{{"settings", {{"scale", 125}}}});
  write_text(file, old_text);
  fs::create_directories(other.parent_path());
  fs::create_hard_link(file, other);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.write(new_text.data(), 30);  // cut short, in the middle of a member
  }
  ASSERT_FALSE(json::accept(read_text(other)));
  write_text(base / ".pet-settings.json.saving", new_text);

  auto store = stores.load("pet-settings.json");
  EXPECT_EQ(store->get("settings").first, (json{{"scale", 125}}));
  EXPECT_EQ(read_text(file), new_text);
  EXPECT_EQ(read_text(other), new_text);
  EXPECT_FALSE(fs::exists(base / ".pet-settings.json.saving"));
  store->set("settings", json{{"scale", 150}});
  store->save();
  EXPECT_EQ(json::parse(read_text(other))["settings"]["scale"], 150);

  // A journal that is a link, or not of this user, is none of ours and is not followed.
  const fs::path planted = tmp.path() / "planted.json";
  write_text(planted, new_text);
  fs::create_symlink(planted, base / ".pet-settings.json.saving");
  StoreCollection again{base, clock};
  EXPECT_EQ(again.load("pet-settings.json")->get("settings").first, (json{{"scale", 150}}));
  EXPECT_EQ(read_text(planted), new_text);
}

// Where the settings cannot be read or written the store says so and replaces nothing.
TEST_F(StoreTest, SettingsThatCannotBeReadOrWrittenAreRefusedAndKept) {
  StoreCollection linked{base, clock, {"pet-settings.json", "ro.json"}};
  fs::create_directories(base / "pet-settings.json");
  try {
    linked.load("pet-settings.json");
    ADD_FAILURE() << "a folder opened as a store";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos) << e.what();
  }

  const fs::path target = tmp.path() / "dotfiles" / "ro.json";
  write_text(target, "{\"settings\": {\"scale\": 150}}");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink(target, base / "ro.json");
  auto store = linked.load("ro.json");
  store->set("settings", json{{"scale", 50}});
  try {
    store->save();
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_text(target), "{\"settings\": {\"scale\": 150}}");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(base / "ro.json")));
}

TEST_F(StoreTest, TooDeepValueIsRefusedAndNothingChanges) {
  json deep = 1;
  for (int i = 0; i < purrbox::shell::store::kMaxDepth + 1; ++i) deep = json::array({std::move(deep)});
  auto store = stores.load("s.json");
  EXPECT_THROW(store->set("k", deep), StoreError);
  EXPECT_FALSE(store->has("k"));
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(StoreTest, FailedSaveIsReportedAndLeavesNoTemporaryFile) {
  auto store = stores.load("x/s.json");
  store->set("k", 1);
  // Something that cannot be replaced stands where the file goes.
  fs::create_directories(base / "x/s.json/inside");
  EXPECT_THROW(store->save(), StoreError);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(base / "x")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"s.json"});
  // The timed save does not throw into the loop either.
  store->set("k", 2);
  clock.advance(100ms);
}

}  // namespace
