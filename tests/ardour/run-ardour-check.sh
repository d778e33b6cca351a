#!/usr/bin/env bash
# usage: run-ardour-check.sh PLUGIN WORKDIR
#
# Quillmarrow2 in Ardour 7 (Debian's ardour package), headless, as a user's Ardour sees it: Ardour's own
# VST scanner indexes the plug-in (name, vendor, 2 in / 2 out), then ardour7-lua with the Dummy backend
# runs ardour_session.lua twice: insert, set, automate, play and save; then load the session again.
# Everything Ardour writes (configuration, plug-in cache, session) stays in WORKDIR. Exit 77 (skipped)
# when Ardour 7 is not installed.
set -euo pipefail
plugin=$(realpath "$1")
work=$2
here=$(cd "$(dirname "$0")" && pwd)
lua=$(command -v ardour7-lua || true)
scanner=/usr/lib/ardour7/ardour-vst-scanner
if [ -z "$lua" ] || [ ! -x "$scanner" ]; then
  echo "Ardour 7 (ardour7-lua, ardour-vst-scanner) is not installed: skipped"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/home/.config/ardour7" "$work/vst"
cp "$plugin" "$work/vst/"
# Ardour takes a cached scan only when it is newer than the plug-in file (not of the same second).
touch -d "@$(($(date +%s) - 60))" "$work/vst/$(basename "$plugin")"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
# Release builds of Ardour hide the Dummy backend unless asked; the plug-in folder is ours alone.
cat >"$XDG_CONFIG_HOME/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-lxvst" value="$work/vst"/>
  </Config>
</Ardour>
CONFIG

echo "== ardour-vst-scanner"
scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -v "$work/vst/$(basename "$plugin")" 2>&1)
echo "$scan"
if ! grep -q 'name="Quillmarrow2" creator="Orvantil" category="Effect" .*n_inputs="2" n_outputs="2"' \
  <<<"$scan"; then
  echo "FAILED: the scanner did not index Quillmarrow2 by Orvantil with 2 inputs and 2 outputs"
  exit 1
fi

# Two Ardour processes, as a user saves, quits and opens the session again.
for mode in create reload; do
  echo "== ardour7-lua ardour_session.lua $mode"
  if ! timeout 300 "$lua" "$here/ardour_session.lua" "$work/session" "$mode" >"$work/$mode.log" 2>&1; then
    cat "$work/$mode.log"
    echo "FAILED: ardour7-lua $mode"
    exit 1
  fi
  grep -E '^(OK|played|create passed|reload passed)' "$work/$mode.log"
  grep -q "^$mode passed" "$work/$mode.log" || { echo "FAILED: $mode did not finish"; exit 1; }
done
