#!/usr/bin/env bash
# Runs a command under a private X display (Xvfb + openbox + xcompmgr) and a private session bus,
# and ends them all afterwards. DISPLAY_NUM picks the display (default: a free one from :77).
set -uo pipefail
if [ -z "${PURRBOX_IN_SESSION_BUS:-}" ]; then
  export PURRBOX_IN_SESSION_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
num=${DISPLAY_NUM:-77}
while [ -e "/tmp/.X11-unix/X$num" ] || [ -e "/tmp/.X$num-lock" ]; do num=$((num + 1)); done
Xvfb ":$num" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.05; done
export DISPLAY=":$num"
export NO_AT_BRIDGE=1
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
xcompmgr >/dev/null 2>&1 &
comp=$!
sleep 0.3
"$@"
rc=$?
kill $comp $wm 2>/dev/null
kill $xvfb 2>/dev/null
wait 2>/dev/null
exit $rc
