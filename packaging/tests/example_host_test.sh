#!/usr/bin/env bash
# The example host, built against the installed suite (find_package(lum2wui),
# find_package(Audio)) and nothing of the build, skins its window and plays a
# sound: what it painted is the skin's picture, and SDL's disk driver hears it.
# A host that includes the headers by their bare names, as hosts written for
# Windows do, builds too.
# usage: example_host_test.sh EXAMPLE_SOURCE_DIR [PREFIX]
#   PREFIX: where the suite is installed; $TMPDIR/lobby-suite-prefix (the fixture
#   installed_suite) when not given
set -euo pipefail
source=$1
prefix=${2:-${TMPDIR:-/tmp}/lobby-suite-prefix}
work=$(mktemp -d "${TMPDIR:-/tmp}/example-host.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/configure.log" 2>&1 ||
  fail "configuring the example: $(cat "$work/configure.log")"
grep -q "lum2wui_DIR:PATH=$prefix/" "$work/build/CMakeCache.txt" ||
  fail "lum2wui was not found in the installed prefix"
grep -q "Audio_DIR:PATH=$prefix/" "$work/build/CMakeCache.txt" ||
  fail "Audio was not found in the installed prefix"
cmake --build "$work/build" >"$work/build.log" 2>&1 ||
  fail "building the example: $(cat "$work/build.log")"
program=$work/build/skinned-player
# The program runs with the installed libraries, by their major version.
libraries=$(ldd "$program")
for library in liblum2wui.so.0 libAudio.so.0; do
  grep -q "$library => $prefix/" <<<"$libraries" || fail "$library not from $prefix: $libraries"
done

# Three seconds of a 440 Hz tone at half of full level. The example asks whether it
# plays half a second after pressing play; the engine notices a track's end once a
# second, so a sound no longer than that, played faster than real time, may
# already have ended on a slow start.
/usr/bin/python3 - "$work/tone.wav" <<'PYTHON'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(44100)
    out.writeframes(b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 440 * i / 44100)))
                             for i in range(3 * 44100)))
PYTHON

mkdir -m 700 "$work/runtime"
output=$(cd "$work" && XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw \
  timeout 30 "$program" "$work/tone.wav" --check 2>"$work/stderr.txt") ||
  fail "the example ended with $?: $output $(cat "$work/stderr.txt")"
echo "$output"
# The colours of skin/player.xpm: its background cell and the play button at rest.
grep -qx "background #3050a0" <<<"$output" || fail "the background is not the skin's"
grep -qx "button #40b040" <<<"$output" || fail "the button is not the skin's"
grep -qx "sound playing, 3000 ms long" <<<"$output" || fail "the sound does not play"
# The disk driver wrote what the sound engine played (16-bit samples): the tone,
# not silence.
peak=$(/usr/bin/python3 -c '
import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
print(max(map(abs, samples), default=0))' "$work/heard.raw")
((peak > 2000)) || fail "nothing was heard: the loudest sample is $peak"

mkdir "$work/bare"
cat >"$work/bare/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(BareNames LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(lum2wui 0.1 REQUIRED)
find_package(Audio 0.1 REQUIRED)
add_executable(bare-names main.cpp)
target_link_libraries(bare-names PRIVATE lum2wui::lum2wui Audio::Audio)
CMAKE
cat >"$work/bare/main.cpp" <<'CPP'
#include <audio_play.h>
#include <lum2wui.h>
int main() {
    IAudioPlay* player = nullptr;
    DeleteAudioPlay(&player);
    return wuiInit() ? 0 : 1;
}
CPP
cmake -S "$work/bare" -B "$work/bare/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/bare.log" 2>&1 &&
  cmake --build "$work/bare/build" >>"$work/bare.log" 2>&1 ||
  fail "a host including <lum2wui.h> and <audio_play.h>: $(cat "$work/bare.log")"
echo "the example host skinned its window and played through the installed libraries"
