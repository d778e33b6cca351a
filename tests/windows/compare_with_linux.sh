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

# Same standard output from both builds (the plug-in's own path is masked).
same_output() {
  local what=$1
  shift
  local l w
  l=$(linux "$1" "$linux_plugin" "${@:2}" 2>&1) || true
  w=$(windows "$1" "$windows_plugin_path" "${@:2}" 2>&1) || true
  l=${l//"$linux_plugin"/PLUGIN}
  w=${w//"$windows_plugin_path"/PLUGIN}
  checks=$((checks + 1))
  if [ "$l" != "$w" ]; then
    echo "DIFFERENT: $what"
    diff <(echo "$l") <(echo "$w") | head -n 20
    failures=$((failures + 1))
  fi
}

# Same file contents written by both builds.
same_file() {
  local what=$1 a=$2 b=$3
  checks=$((checks + 1))
  if [ ! -s "$a" ] || [ ! -s "$b" ]; then
    echo "MISSING OUTPUT: $what ($a or $b empty or absent)"
    failures=$((failures + 1))
  elif ! cmp -s "$a" "$b"; then
    echo "DIFFERENT: $what: $(cmp -l "$a" "$b" 2>/dev/null | wc -l) of $(stat -c %s "$a") bytes differ"
    cmp "$a" "$b" || true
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

same_output "info" info
same_output "info --json" info --json
same_output "program list" info --programs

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
  same_output "parameters of program $p" info --program "$p"
  linux render "$linux_plugin" input.wav "linux-$p.wav" --program "$p" --tail 1 --quiet
  windows render "$windows_plugin_path" input.wav "windows-$p.wav" --program "$p" --tail 1 --quiet
  same_file "render of program $p (float)" "linux-$p.wav" "windows-$p.wav"
  linux state save "$linux_plugin" "linux-$p.chunk" --program "$p"
  windows state save "$windows_plugin_path" "windows-$p.chunk" --program "$p"
  same_file "state chunk of program $p" "linux-$p.chunk" "windows-$p.chunk"
done

# Double precision, an odd block size, the limiter and the bass cut, from a state made by the other build.
p=${programs[1]:-${programs[0]}}
linux state save "$linux_plugin" linux.fxb --program "$p" --set Limit=on --set "Bass Cut=on"
windows state save "$windows_plugin_path" windows.fxb --program "$p" --set Limit=on --set "Bass Cut=on"
same_file "bank file (.fxb) with changed parameters" linux.fxb windows.fxb
linux state save "$linux_plugin" linux.fxp --program "$p"
windows state save "$windows_plugin_path" windows.fxp --program "$p"
same_file "program file (.fxp)" linux.fxp windows.fxp
same_output "loading the Linux bank into both" state load linux.fxb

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
