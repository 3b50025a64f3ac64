// What the GTK backend's files share: the local origin, the rounding of logical pixels and the
// record of a monitor.
#pragma once

#include <gtk/gtk.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "shell/core/types.h"

namespace purrbox::shell::gtk_common {

inline constexpr const char* kLocalPrefix = "purrbox://localhost";

// True for purrbox://localhost and anything under it (not purrbox://localhost.evil).
inline bool is_local(const char* uri) {
  if (!uri) return false;
  size_t n = std::strlen(kLocalPrefix);
  if (std::strncmp(uri, kLocalPrefix, n) != 0) return false;
  char next = uri[n];
  return next == '\0' || next == '/' || next == '?' || next == '#';
}

inline int rounded(double v) { return static_cast<int>(std::lround(v)); }

// A monitor in physical pixels, as GDK gives it in logical ones.
inline Monitor monitor_record(GdkMonitor* m) {
  Monitor r;
  int s = gdk_monitor_get_scale_factor(m);
  GdkRectangle g, w;
  gdk_monitor_get_geometry(m, &g);
  gdk_monitor_get_workarea(m, &w);
  if (const char* model = gdk_monitor_get_model(m)) r.name = model;
  r.position = {g.x * s, g.y * s};
  r.size = {static_cast<std::uint32_t>(g.width * s), static_cast<std::uint32_t>(g.height * s)};
  r.workPosition = {w.x * s, w.y * s};
  r.workSize = {static_cast<std::uint32_t>(w.width * s), static_cast<std::uint32_t>(w.height * s)};
  r.scaleFactor = s;
  return r;
}

}  // namespace purrbox::shell::gtk_common
