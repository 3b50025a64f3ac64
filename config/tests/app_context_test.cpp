/*
 * Checks what build_context() and window_definitions() hand to the shell: the identity and
 * configuration values, the icon's pixels and the two window records, plus the version parser
 * behind the identity. Each test builds its own objects, so no test depends on another or on their
 * order. The window test first pins the values in which the records differ, then copies those same
 * keys from one to the other and expects equality, so a difference in any further key fails too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "config/app_context.h"

namespace purrbox::config {
namespace {

using namespace shell;

TEST(SemVer, ParsesAndRefuses) {
  EXPECT_EQ(parse_semver("0.6.0"), (SemVer{0, 6, 0, "", ""}));
  EXPECT_EQ(parse_semver("1.2.3-rc.1+b.5"), (SemVer{1, 2, 3, "rc.1", "b.5"}));
  // Each string breaks the version grammar in one place: too few or too many numbers, a leading
  // zero ("01", and "01" as a numeric pre-release part), a letter for a number, nothing after "-"
  // or "+", a leading space or a sign.
  for (const char* bad : {"", "0.6", "0.6.0.1", "01.6.0", "0.6.x", "0.6.0-", "0.6.0-01", "0.6.0+", " 0.6.0", "-1.0.0"})
    EXPECT_THROW(parse_semver(bad), std::invalid_argument) << bad;
}

TEST(AppContext, IdentityAndConfiguration) {
  AppContext ctx = build_context(AssetManifest{});
  EXPECT_EQ(ctx.identity.name, "PurrBox");
  EXPECT_EQ(ctx.identity.version.to_string(), "0.6.0");
  EXPECT_EQ(ctx.config.identifier, "com.purrbox.desktop");
  EXPECT_EQ(ctx.pattern, "brownfield");
  EXPECT_FALSE(ctx.config.security.csp.has_value());
  EXPECT_TRUE(ctx.config.pluginSettings.empty());
  ASSERT_TRUE(ctx.config.build.devServerUrl);
  EXPECT_EQ(ctx.config.build.devServerUrl->to_string(), "http://localhost:5173/");
  EXPECT_FALSE(ctx.permissions.grants.empty());
}

TEST(AppContext, DefaultIconIsOpaque32By32) {
  IconRgba icon = default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Four bytes per pixel, alpha last, so the alpha bytes lie at 3, 7, 11 and so on; i / 4 turns
  // the offset back into a pixel number.
  for (size_t i = 3; i < icon.rgba.size(); i += 4) ASSERT_EQ(icon.rgba[i], 255) << "pixel " << i / 4;
  // The top-left corner is sky blue, the centre an orange face.
  EXPECT_GT(icon.rgba[2], icon.rgba[0]);
  // Row 16, column 16: (16 * 32 + 16) * 4 = 2112 is that pixel's red byte, and two further on is
  // its blue.
  size_t centre = (16 * 32 + 16) * 4;
  EXPECT_GT(icon.rgba[centre], icon.rgba[centre + 2]);
}

TEST(WindowDefinitions, TwoRecordsWithTheirDistinctValues) {
  auto w = window_definitions();
  ASSERT_EQ(w.size(), 2u);
  const WindowDefinition& m = w[0];
  const WindowDefinition& p = w[1];
  EXPECT_EQ(m.label, "main");
  EXPECT_EQ(p.label, "preference");
  EXPECT_EQ(m.url, (WindowUrl{WindowUrl::Kind::App, "/"}));
  EXPECT_EQ(p.url, (WindowUrl{WindowUrl::Kind::App, "/preference"}));
  EXPECT_EQ(p.title, "PurrBox 设置");
  // Length in UTF-8 bytes: "PurrBox " takes 8 and the two Chinese characters 3 each, which makes
  // 14.
  EXPECT_EQ(p.title.size(), 14u);
  // "main": frameless transparent shadowless 320 square on top without taskbar button, shown, unfocused.
  EXPECT_EQ(std::tie(m.width, m.height, *m.minWidth, *m.minHeight), std::make_tuple(320.0, 320.0, 160.0, 160.0));
  EXPECT_EQ(std::make_tuple(m.resizable, m.maximizable, m.decorations, m.transparent, m.alwaysOnTop, m.skipTaskbar,
                            m.visible, m.focus, m.shadow, m.center),
            std::make_tuple(false, false, false, true, true, true, true, false, false, false));
  EXPECT_EQ(std::tie(p.width, p.height, *p.minWidth, *p.minHeight), std::make_tuple(860.0, 620.0, 720.0, 520.0));
  EXPECT_EQ(std::make_tuple(p.resizable, p.maximizable, p.decorations, p.transparent, p.alwaysOnTop, p.skipTaskbar,
                            p.visible, p.focus, p.shadow, p.center),
            std::make_tuple(true, true, true, false, false, false, false, true, true, true));
  // Apart from the keys above the two records are the same.
  WindowDefinition q = p;
  q.label = m.label; q.url = m.url; q.center = m.center; q.width = m.width; q.height = m.height;
  q.minWidth = m.minWidth; q.minHeight = m.minHeight; q.resizable = m.resizable; q.maximizable = m.maximizable;
  q.title = m.title; q.focus = m.focus; q.transparent = m.transparent; q.visible = m.visible;
  q.decorations = m.decorations; q.alwaysOnTop = m.alwaysOnTop; q.skipTaskbar = m.skipTaskbar; q.shadow = m.shadow;
  EXPECT_EQ(q, m);
  // The set drops repeats, so 61 counts distinct key names.
  std::set<std::string> keys(kWindowDefinitionKeys.begin(), kWindowDefinitionKeys.end());
  EXPECT_EQ(keys.size(), 61u);
}

}  // namespace
}  // namespace purrbox::config
