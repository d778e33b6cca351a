#!/usr/bin/env bash
# Ardour 7, headless (ardour7-lua), with the LV2 bundle and the VST 2 plug-in. A new session gets an audio
# region (bursts of tone and noise that a small Lua generator plays into a track, bounced to disk) on two
# tracks, one with the LV2 plug-in and one with the VST 2 plug-in, both set to the preset "Echoes", and is
# saved. A second run loads that session, shows the restored parameter, bounces each track once before and
# once after its plug-in, and saves a new snapshot.
# - The LV2 state Ardour stored must be the VST 2 plug-in's chunk of the same program, byte for byte,
#   before and after the reload (a state that was not restored, or went through the float control ports,
#   would differ).
# - Each plug-in's bounce (Ardour compensates the latency the plug-in reports) must hold, sample for sample,
#   what `vsthost render` makes of the samples Ardour fed it with the same program: Ardour renders the same
#   audio through both formats as our own host does.
#   ardour_session_test.sh LV2_DIR VSTHOST VST_PLUGIN WORK_DIR
# Exits 77 (skipped) when Ardour is not installed.
set -euo pipefail
lv2_dir=$1 vsthost=$2 vst_plugin=$3 work=$4
command -v ardour7-lua >/dev/null || { echo "ardour7-lua not installed: skipped"; exit 77; }
scanner=/usr/lib/ardour7/ardour-vst-scanner

rm -rf "$work" && mkdir -p "$work/config/ardour7/scripts" "$work/vst"
export LV2_PATH="$lv2_dir" LXVST_PATH="$work/vst" XDG_CONFIG_HOME="$work/config" HOME="$work"
session="$work/session"
rate=44100
# Ardour lists a VST 2 plug-in once its scanner has indexed it; the scanner is Ardour's own program.
cp -p "$vst_plugin" "$work/vst/" # -p: a cache older than the module would be ignored
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q -f "$work/vst/$(basename "$vst_plugin")" ||
  { echo "FAIL: Ardour's VST 2 scanner refused $vst_plugin"; exit 1; }

# The input: in every second, 0.1 s of a 440 Hz tone on the left and noise on the right, then silence.
cat >"$work/config/ardour7/scripts/test_bursts.lua" <<'LUA'
ardour { ["type"] = "dsp", name = "Test Bursts", category = "Utility", license = "MIT", author = "test",
         description = "In every second, 0.1 s of a tone (left) and noise (right), then silence" }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
local rate, pos, seed = 44100, 0, 7
function dsp_init (r) rate = r end
function dsp_run (ins, outs, n)
  local l, r = outs[1]:array(), outs[2]:array()
  for i = 1, n do
    local t = pos % rate
    l[i], r[i] = 0, 0
    if t < rate / 10 then
      seed = (seed * 1664525 + 1013904223) & 0xffffffff
      l[i] = 0.5 * math.sin(2 * math.pi * 440 * t / rate)
      r[i] = 0.3 * ((seed >> 8) / 8388608 - 1)
    end
    pos = pos + 1
  end
end
LUA

# Ardour's process threads flush denormals to zero by default, which our host does not: with that off, any
# difference is the plug-ins' own.
common_lua='ARDOUR.config():set_denormal_model(ARDOUR.DenormalModel.DenormalNone)'

# The region starts after 11 s of silence, more than 52 blocks of 8192 frames: every plug-in instance is then
# asleep when the first burst arrives, however long Ardour ran it on silence before (the sleep counts blocks).
cat >"$work/create.lua" <<LUA
$common_lua
local s = create_session("$session", "session", $rate)
assert(s, "cannot create the session")
local function track(name)
  local t = s:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                              ARDOUR.TrackMode.Normal, true):front()
  t:input():disconnect_all(nil) -- only the region plays into it
  return t
end
local input = track("Input")
local generator = ARDOUR.LuaAPI.new_luaproc(s, "Test Bursts")
assert(not generator:isnil(), "Ardour does not find the generator script")
input:add_processor_by_index(generator, 0, nil, true)
local bursts = input:bounce_range(0, 3 * $rate, ARDOUR.InterThreadInfo(), generator, true, "bursts")
assert(not bursts:isnil(), "the bounce of the generator failed")
input:remove_processor(generator, nil, true)

local function reverb(name, id, type)
  local t = track(name)
  t:playlist():add_region(ARDOUR.RegionFactory.clone_region(bursts, false, false),
                          Temporal.timepos_t(11 * $rate), 1, false, 0, 0, false)
  local p = ARDOUR.LuaAPI.new_plugin(s, id, type, "")
  assert(not p:isnil(), "Ardour does not find the plug-in " .. id)
  t:add_processor_by_index(p, 0, nil, true)
  local plug = p:to_insert():plugin(0)
  local preset = plug:preset_by_label("Echoes")
  assert(preset and preset.valid, "no preset named Echoes")
  assert(plug:load_preset(preset), "the preset did not load")
  print("created:", name, plug:name(), plug:parameter_count() .. " parameters")
end
reverb("Reverb", "urn:orvantil:quillmarrow2", ARDOUR.PluginType.LV2)
reverb("Reverb VST", "Quillmarrow2", ARDOUR.PluginType.LXVST)
s:save_state("", false, false, false, false, false)
close_session()
LUA

# Each reverb track bounced twice: what reaches its plug-in, and what leaves it, with the latency the plug-in
# reports (the bounce compensates it). Fields are tab-separated: the file names hold spaces.
cat >"$work/reload.lua" <<LUA
$common_lua
local s = load_session("$session", "session")
assert(s, "cannot load the session")
for _, name in ipairs({"Reverb", "Reverb VST"}) do
  local t = s:route_by_name(name):to_track()
  local p = t:nth_plugin(0)
  assert(not p:isnil(), "the plug-in is missing from the reloaded session")
  local plug = p:to_insert():plugin(0)
  print("reloaded:", name, plug:parameter_label(20) .. " = " .. ARDOUR.LuaAPI.get_processor_param(p, 20))
  for _, include in ipairs({false, true}) do
    local r = t:bounce_range(0, 15 * $rate, ARDOUR.InterThreadInfo(), p, include, "")
    assert(not r:isnil(), "the bounce failed")
    print(table.concat({"bounced:", name, include and "out" or "in", p:to_insert():signal_latency(),
                        r:source(0):to_filesource():path(), r:source(1):to_filesource():path()}, "\t"))
  end
end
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
  grep -E "^(created|reloaded|bounced):" <<<"$out"
}
run_lua "$work/create.lua"
reloaded=$(run_lua "$work/reload.lua") || { echo "$reloaded"; exit 1; }
echo "$reloaded"
# DELAYS 2: the plain value 17 through the LV2 port, 17/19 through the VST 2 parameter (normalised).
grep -qE "Reverb Max Size = 17(\.0)?$" <<<"$reloaded" && grep -qE "Reverb VST Max Size = 0\.8947" <<<"$reloaded" ||
  { echo "FAIL: Max Size is not DELAYS 2 in both plug-ins after the reload"; exit 1; }

"$vsthost" state save "$vst_plugin" "$work/echoes.chunk" --program Echoes >/dev/null

# The state files both snapshots name, decoded; then the bounces against vsthost's renderings.
grep "^bounced:" <<<"$reloaded" >"$work/bounces.txt"
python3 - "$session" "$work/echoes.chunk" "$vsthost" "$vst_plugin" "$work/bounces.txt" <<'PY'
import array, base64, pathlib, re, struct, subprocess, sys
session, expected = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).read_bytes()
vsthost, plugin, bounce_list = sys.argv[3], sys.argv[4], pathlib.Path(sys.argv[5])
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

def read_wav(path):
    """The samples of a 32-bit float WAV file, interleaved."""
    raw, at, fmt, samples = pathlib.Path(path).read_bytes(), 12, None, None
    while at + 8 <= len(raw):
        kind, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
        if kind == b"fmt ":
            fmt = struct.unpack("<HH", raw[at + 8:at + 12])
        elif kind == b"data":
            samples = array.array("f", raw[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    if fmt is None or fmt[0] != 3 or samples is None:
        sys.exit(f"FAIL: {path} is not a float WAV file")
    return samples

def write_stereo(path, left, right, rate=44100):
    samples = array.array("f", bytes(8 * len(left)))
    samples[0::2], samples[1::2] = left, right
    data = samples.tobytes()
    path.write_bytes(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
                     struct.pack("<IHHIIHH", 16, 3, 2, rate, 8 * rate, 8, 32) +
                     b"data" + struct.pack("<I", len(data)) + data)

bounces, latencies = {}, {}
for line in bounce_list.read_text().splitlines():
    _, track, stage, latency, left, right = line.split("\t")
    bounces[track, stage] = [read_wav(left), read_wav(right)]
    latencies[track] = int(latency)
# The sleep counts blocks. Ardour bounces in cycles of 8192 frames and announces that block size to the VST 2
# plug-in, which processes each call as one block; the LV2 binding processes a cycle in slices of 1024 frames.
failed = False
for track, block in (("Reverb", 1024), ("Reverb VST", 8192)):
    fed, made, latency = bounces[track, "in"], bounces[track, "out"], latencies[track]
    fed_file, rendered = session.parent / "fed.wav", session.parent / "rendered.wav"
    write_stereo(fed_file, *fed)
    # Ardour's bounce is aligned with its input: vsthost's rendering, one latency longer, is compared from
    # the latency on.
    subprocess.run([vsthost, "render", plugin, str(fed_file), str(rendered), "--program", "Echoes",
                    "--block", str(block), "--tail", str((latency + 1) / 44100), "--quiet"], check=True)
    samples = read_wav(rendered)
    ours = [samples[2 * latency::2], samples[2 * latency + 1::2]]
    if len(ours[0]) < len(made[0]):
        sys.exit(f"FAIL: {track}: {len(made[0])} frames bounced, {len(ours[0])} rendered by vsthost")
    differ = [i for c in range(2) for i in range(len(made[c])) if made[c][i] != ours[c][i]]
    tail = max(abs(x) for c in range(2) for x in made[c][14 * 44100:])
    print(f"{track}: {len(made[0])} frames bounced with a latency of {latency}, {len(differ)} samples differ"
          f" from vsthost's rendering, tail peak {tail:.4f}")
    if differ or tail < 1e-4:
        print(f"FAIL: {track} does not render as vsthost does (first difference at {differ[:1]})")
        failed = True
sys.exit(1 if failed else 0)
PY
echo "PASS"
