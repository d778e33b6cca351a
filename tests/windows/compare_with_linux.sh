#!/usr/bin/env bash
# Runs the Linux build and the Windows build (under Wine) of the plug-in, each through its own vsthost, and
# requires the same answers byte for byte: descriptor, parameters and their texts, programs, state chunks
# and .fxp/.fxb files, states carried from one build to the other, and rendered audio for every factory
# program, in float and double precision and at an odd block size.
#
# usage: compare_with_linux.sh LINUX_VSTHOST LINUX_PLUGIN WINDOWS_VSTHOST WINDOWS_PLUGIN WINE WORKDIR
# Exits 77 (skipped) when the Linux build is not there.
set -euo pipefail
linux_host=$1 linux_plugin=$2 windows_host=$3 windows_plugin=$4 wine=$5 work=$6

for f in "$linux_host" "$linux_plugin"; do
  if [ ! -e "$f" ]; then
    echo "skipped: no Linux build to compare with ($f); build the release preset first"
    exit 77
  fi
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# Wine maps the Unix root to drive Z:.
windows_plugin_path="Z:${windows_plugin//\//\\}"
failures=0
checks=0

linux() { "$linux_host" "$@"; }
windows() { "$wine" "$windows_host" "$@" | tr -d '\r'; }

# Same standard output from both builds for one vsthost command line; @PLUGIN@ stands for the plug-in
# (whose own path is masked in the output).
same_output() {
  local what=$1
  shift
  local l w linux_args=() windows_args=() arg
  for arg in "$@"; do
    linux_args+=("${arg//@PLUGIN@/$linux_plugin}")
    windows_args+=("${arg//@PLUGIN@/$windows_plugin_path}")
  done
  l=$(linux "${linux_args[@]}" 2>&1) || true
  w=$(windows "${windows_args[@]}" 2>&1) || true
  l=${l//"$linux_plugin"/PLUGIN}
  w=${w//"$windows_plugin_path"/PLUGIN}
  w=${w//"${windows_plugin_path//\\/\\\\}"/PLUGIN}  # as a JSON string
  checks=$((checks + 1))
  if [ "$l" != "$w" ]; then
    echo "DIFFERENT: $what"
    diff <(echo "$l") <(echo "$w") | head -n 20
    failures=$((failures + 1))
  fi
}

# Same file contents written by both builds. WAV files are compared chunk by chunk, leaving out the
# PEAK chunk libsndfile adds to float files: it holds the time of writing.
same_file() {
  local what=$1 a=$2 b=$3
  checks=$((checks + 1))
  if [ ! -s "$a" ] || [ ! -s "$b" ]; then
    echo "MISSING OUTPUT: $what ($a or $b empty or absent)"
    failures=$((failures + 1))
  elif [[ $a == *.wav ]]; then
    if ! python3 - "$a" "$b" <<'PY'; then
import struct, sys
def chunks(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', path
    found, pos = {}, 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if tag != b'PEAK':
            found[tag] = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return found
a, b = chunks(sys.argv[1]), chunks(sys.argv[2])
if a.keys() != b.keys():
    sys.exit(f"chunks differ: {sorted(a)} vs {sorted(b)}")
for tag in a:
    if a[tag] != b[tag]:
        n = min(len(a[tag]), len(b[tag]))
        diff = sum(1 for i in range(n) if a[tag][i] != b[tag][i]) + abs(len(a[tag]) - len(b[tag]))
        sys.exit(f"chunk {tag.decode()}: {diff} of {len(a[tag])} bytes differ")
print(f"{len(a[b'data'])} audio bytes identical", file=sys.stderr)
PY
      echo "DIFFERENT: $what"
      failures=$((failures + 1))
    fi
  elif ! cmp -s "$a" "$b"; then
    echo "DIFFERENT: $what: $(cmp -l "$a" "$b" 2>/dev/null | wc -l) of $(stat -c %s "$a") bytes differ"
    failures=$((failures + 1))
  fi
}

# Input: one second of stereo 16-bit noise bursts, a decaying tone and an impulse at 44.1 kHz.
python3 - <<'PY'
import math, random, struct, wave
random.seed(7)
rate, frames = 44100, 44100
data = bytearray()
for i in range(frames):
    t = i / rate
    burst = random.uniform(-0.6, 0.6) if (i % 11025) < 2205 else 0.0
    tone = 0.4 * math.sin(2 * math.pi * 330 * t) * math.exp(-3 * t)
    impulse = 0.9 if i == 30000 else 0.0
    left = max(-1.0, min(1.0, burst + tone + impulse))
    right = max(-1.0, min(1.0, 0.5 * burst - tone))
    data += struct.pack('<hh', int(left * 32767), int(right * 32767))
with wave.open('input.wav', 'wb') as f:
    f.setnchannels(2)
    f.setsampwidth(2)
    f.setframerate(rate)
    f.writeframes(bytes(data))
PY

same_output "info" info @PLUGIN@
same_output "info --json" info @PLUGIN@ --json
same_output "program list" info @PLUGIN@ --programs

# Every program that is not an unused "Default" slot, plus the first unused one.
programs=()
default_seen=0
while IFS=$'\t' read -r index name; do
  if [ "$name" != "Default" ]; then
    programs+=("$index")
  elif [ $default_seen -eq 0 ]; then
    programs+=("$index")
    default_seen=1
  fi
done < <(linux info "$linux_plugin" --programs)
echo "comparing ${#programs[@]} programs"
[ ${#programs[@]} -gt 0 ] || { echo "no programs listed"; exit 1; }

for p in "${programs[@]}"; do
  same_output "parameters of program $p" info @PLUGIN@ --program "$p"
  linux render "$linux_plugin" input.wav "linux-$p.wav" --program "$p" --tail 1 --quiet
  windows render "$windows_plugin_path" input.wav "windows-$p.wav" --program "$p" --tail 1 --quiet
  same_file "render of program $p (float)" "linux-$p.wav" "windows-$p.wav"
  linux state save "$linux_plugin" "linux-$p.chunk" --program "$p" >/dev/null
  windows state save "$windows_plugin_path" "windows-$p.chunk" --program "$p" >/dev/null
  same_file "state chunk of program $p" "linux-$p.chunk" "windows-$p.chunk"
done

# Double precision, an odd block size, the limiter and the bass cut, from a state made by the other build.
p=${programs[1]:-${programs[0]}}
linux state save "$linux_plugin" linux.fxb --program "$p" --set Limit=on --set "Bass Cut=on" >/dev/null
windows state save "$windows_plugin_path" windows.fxb --program "$p" --set Limit=on --set "Bass Cut=on" >/dev/null
same_file "bank file (.fxb) with changed parameters" linux.fxb windows.fxb
linux state save "$linux_plugin" linux.fxp --program "$p" >/dev/null
windows state save "$windows_plugin_path" windows.fxp --program "$p" >/dev/null
same_file "program file (.fxp)" linux.fxp windows.fxp
same_output "loading the Linux bank into both" state load @PLUGIN@ linux.fxb
same_output "loading the Windows chunk into both" state load @PLUGIN@ "windows-${programs[0]}.chunk"

linux render "$linux_plugin" input.wav linux-double.wav --state windows.fxb --double --block 100 --tail 1 --quiet
windows render "$windows_plugin_path" input.wav windows-double.wav --state linux.fxb --double --block 100 --tail 1 \
  --quiet
same_file "render in double precision, block 100, limiter and bass cut" linux-double.wav windows-double.wav
linux render "$linux_plugin" input.wav linux-pcm.wav --state linux.fxb --bits 24 --block 333 --tail 1 --quiet
windows render "$windows_plugin_path" input.wav windows-pcm.wav --state linux.fxb --bits 24 --block 333 --tail 1 \
  --quiet
same_file "render to 24-bit PCM, block 333" linux-pcm.wav windows-pcm.wav

echo "Windows build matches Linux build in $((checks - failures)) of $checks checks"
[ $failures -eq 0 ]
