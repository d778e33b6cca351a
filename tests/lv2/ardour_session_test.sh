#!/usr/bin/env bash
# Ardour 7, headless (ardour7-lua), with the LV2 bundle: a new session gets a track with the plug-in, loads
# its preset "Echoes" and is saved; a second run loads that session, shows the restored parameter and saves
# a new snapshot. The plug-in state Ardour stored must be the VST 2 plug-in's chunk of the same program, byte
# for byte, before and after the reload (a state that was not restored, or went through the float control
# ports, would differ).
#   ardour_session_test.sh LV2_DIR VSTHOST VST_PLUGIN WORK_DIR
# Exits 77 (skipped) when Ardour is not installed.
set -euo pipefail
lv2_dir=$1 vsthost=$2 vst_plugin=$3 work=$4
command -v ardour7-lua >/dev/null || { echo "ardour7-lua not installed: skipped"; exit 77; }

rm -rf "$work" && mkdir -p "$work/config"
export LV2_PATH="$lv2_dir" XDG_CONFIG_HOME="$work/config" HOME="$work"
session="$work/session"

cat >"$work/create.lua" <<LUA
local s = create_session("$session", "session", 44100)
assert(s, "cannot create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Reverb", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "urn:orvantil:quillmarrow2", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "Ardour does not find the plug-in")
track:add_processor_by_index(p, 0, nil, true)
local plug = p:to_insert():plugin(0)
local preset = plug:preset_by_label("Echoes")
assert(preset and preset.valid, "no preset named Echoes")
assert(plug:load_preset(preset), "the preset did not load")
print("created:", plug:name(), plug:parameter_count() .. " parameters")
s:save_state("", false, false, false, false, false)
close_session()
LUA

cat >"$work/reload.lua" <<LUA
local s = load_session("$session", "session")
assert(s, "cannot load the session")
local p = s:route_by_name("Reverb"):nth_plugin(0)
assert(not p:isnil(), "the plug-in is missing from the reloaded session")
local plug = p:to_insert():plugin(0)
print("reloaded:", plug:unique_id(), plug:parameter_label(20) .. " = " .. ARDOUR.LuaAPI.get_processor_param(p, 20))
s:save_state("again", false, false, false, false, false)
close_session()
LUA

# Runs a script; prints its report lines, or everything it said when it failed.
run_lua() {
  local out
  if ! out=$(timeout 300 ardour7-lua "$1" 2>&1) || ! grep -qE "^(created|reloaded):" <<<"$out"; then
    echo "$out"
    echo "FAIL: ardour7-lua $1"
    return 1
  fi
  grep -E "^(created|reloaded):" <<<"$out"
}
run_lua "$work/create.lua"
reloaded=$(run_lua "$work/reload.lua") || { echo "$reloaded"; exit 1; }
echo "$reloaded"
grep -q "Max Size = 17" <<<"$reloaded" || { echo "FAIL: Max Size is not DELAYS 2 (17) after the reload"; exit 1; }

"$vsthost" state save "$vst_plugin" "$work/echoes.chunk" --program Echoes >/dev/null

# The state files both snapshots name, decoded.
python3 - "$session" "$work/echoes.chunk" <<'PY'
import base64, pathlib, re, sys
session, expected = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).read_bytes()
for snapshot in ("session.ardour", "again.ardour"):
    xml = (session / snapshot).read_text()
    dirs = re.findall(r'state-dir="([^"]*)"', xml)
    if not dirs:
        sys.exit(f"FAIL: {snapshot} names no plug-in state")
    for d in dirs:
        ttl = next((session / "plugins").glob(f"*/{d}/state.ttl"))
        data = base64.b64decode(re.search(r'#chunk>\s*"""(.*?)"""', ttl.read_text(), re.S).group(1))
        if data != expected:
            sys.exit(f"FAIL: {snapshot}: the stored state ({ttl}) is not the VST 2 chunk of Echoes")
        print(f"{snapshot}: {ttl.relative_to(session)} holds the VST 2 chunk of Echoes ({len(data)} bytes)")
PY
echo "PASS"
