#!/usr/bin/env bash
# A Windows desktop at 150 % and at 200 % (Wine's LogPixels at 144 and 192 dpi): vsthost's editor command
# opens the plug-in's editor, which reports 600 x 450 and 800 x 600 before it opens (the desktop's DPI) and
# opens at that size, and a click at the 100 % place lands on the same control (the first comb slider).
# desktop-dpi.sh WINE VSTHOST_EXE PLUGIN_DLL. In a Wine prefix of its own (the setting is per user and
# would change every other Windows test's desktop); skipped (77) without xvfb-run.
set -u
wine=$1 vsthost=$2 plugin=$3
command -v xvfb-run >/dev/null 2>&1 || { echo "no xvfb-run: skipped"; exit 77; }
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}-dpi"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  WINEPREFIX=$WINEPREFIX wineboot -i </dev/null >/dev/null 2>&1
fi
shot_dir=$(mktemp -d)
trap 'rm -rf "$shot_dir"; wineserver -k >/dev/null 2>&1' EXIT

# Width and height of a PNG file from its header.
png_size() {
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3])) x" \
    "$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

failed=0
for case in "144 600 450" "192 800 600"; do
  read -r dpi width height <<<"$case"
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1  # a new server and desktop: each display of xvfb-run is a new one
  wineserver -w
  shot="$shot_dir/editor-$dpi.png"
  output=$(xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    "$wine" "$vsthost" editor "$plugin" --click 121,51 --screenshot "$shot" 2>/dev/null | tr -d '\r')
  expected_start="editor: $width x $height"$'\nbegin-edit 0\nautomate 0 '
  if [[ "$output" != "$expected_start"* || "$output" != *$'end-edit 0\nscreenshot: '* ]]; then
    echo "FAIL at $dpi dpi: vsthost printed:"$'\n'"$output"
    failed=1
    continue
  fi
  if [ ! -f "$shot" ] || [ "$(png_size "$shot")" != "$width x $height" ]; then
    echo "FAIL at $dpi dpi: the screenshot is not $width x $height"
    failed=1
    continue
  fi
  echo "$dpi dpi: editor at $width x $height, the click landed on the first comb slider"
done
exit $failed
