#!/usr/bin/env bash
# Runs a command (a Windows test under Wine) on a private virtual X display, so it can open real windows
# where there is no display (CI) and without disturbing one that exists. Without xvfb-run the command runs
# as it is, and its window tests skip when no window can be opened.
# A Wine prefix of its own too, so a Wine server and desktop of its own: Windows tests running beside this
# one without a display would otherwise share theirs, and its windows could not open. Its background
# processes are ended afterwards: they would hold the test's output open and CTest would wait for ever.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}-display"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
fi
status=0
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@" || status=$?
else
  "$@" || status=$?
fi
wineserver -k >/dev/null 2>&1
exit $status
