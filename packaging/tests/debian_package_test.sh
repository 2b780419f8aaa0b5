#!/usr/bin/env bash
# cpack makes the Debian package lobby-suite of the build: the suite under /usr,
# depending on the Debian packages of the libraries its programs link.
# usage: debian_package_test.sh BUILD_DIR LIBDIR (lib, or lib/MULTIARCH for a
# build configured with the prefix /usr)
set -euo pipefail
build=$1
lib=/usr/$2
work=$(mktemp -d "${TMPDIR:-/tmp}/debian-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >cpack.log 2>&1) ||
  fail "cpack: $(cat "$work/cpack.log")"
packages=("$work"/out/lobby-suite_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "no lobby-suite_*.deb: $(ls "$work/out")"
package=${packages[0]}
echo "$(basename "$package"): $(stat -c %s "$package") bytes"

info=$(dpkg-deb -I "$package")
field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == lobby-suite ]] || fail "package name: $info"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "architecture: $info"
# Depends, as dpkg-shlibdeps found it: the libraries of Qt's widgets, curl,
# libarchive, libsndfile and SDL (for the programs and the two host libraries).
depends=$(field Depends)
echo "Depends: $depends"
depended=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libarchive13 libsndfile1 \
  libsdl2-2.0-0 libc6 libstdc++6; do
  [[ $depended == *" $needed "* ]] || fail "Depends lacks $needed"
done
# What the windows need that no library tells: a CJK font and Qt's own
# translations of its standard buttons.
recommends=$(field Recommends)
for wanted in fonts-wqy-microhei qt6-translations-l10n; do
  [[ $recommends == *"$wanted"* ]] || fail "Recommends lacks $wanted: $recommends"
done

# Every file under /usr, where the programs and libraries find each other.
contents=$(dpkg-deb -c "$package" | awk '{ print $6 }' | sed 's|^\./|/|')
outside=$(grep -v -E '^/usr(/|$)|^/$' <<<"$contents" || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
expected=(
  /usr/bin/update-tool /usr/bin/lobby-sim /usr/bin/crash-mail /usr/bin/config-tool
  /usr/bin/skin-view /usr/bin/audio-play /usr/bin/LumCrashSender /usr/bin/update-link
  $lib/lobby-suite/UpDate $lib/lobby-suite/libUnzip.so $lib/lobby-suite/SHARED-COPY
  $lib/lobby-suite/UpDate.desktop
  $lib/liblum2wui.so $lib/liblum2wui.so.0 $lib/libAudio.so $lib/libAudio.so.0
  /usr/include/lum2wui.h /usr/include/audio_play.h
  $lib/cmake/lum2wui/lum2wuiConfig.cmake $lib/cmake/lum2wui/lum2wuiConfigVersion.cmake
  $lib/cmake/lum2wui/lum2wuiTargets.cmake $lib/cmake/Audio/AudioConfig.cmake
  $lib/cmake/Audio/AudioConfigVersion.cmake $lib/cmake/Audio/AudioTargets.cmake
  /usr/share/applications/LumCrashSender.desktop
  /usr/share/applications/skin-view.desktop
)
for path in "${expected[@]}"; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
# Update is not among the system's programs: it would install games into /usr/bin.
for path in /usr/bin/UpDate /usr/bin/libUnzip.so $lib/libUnzip.so; do
  if grep -qx "$path" <<<"$contents"; then fail "the package holds $path"; fi
done

# The unpacked files as installed: stripped programs whose links to each other hold.
mkdir "$work/root"
dpkg-deb -x "$package" "$work/root"
for program in usr/bin/skin-view usr/bin/audio-play ${lib#/}/lobby-suite/UpDate; do
  file=$work/root/$program
  readelf -S "$file" | grep -q '\.debug_info' && fail "$program keeps its debug sections"
done
[[ $(readelf -d "$work/root$lib/liblum2wui.so.0" | grep -o 'soname: \[[^]]*\]') == \
  "soname: [liblum2wui.so.0]" ]] || fail "liblum2wui's SONAME"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop \
  "$work/root$lib/lobby-suite/UpDate.desktop" || fail "a desktop entry is not valid"
# What a menu offers must start: each entry's program is in /usr/bin.
for entry in "$work"/root/usr/share/applications/*.desktop; do
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [[ -x $work/root/usr/bin/$program ]] || fail "$(basename "$entry") starts '$program', not in /usr/bin"
done
echo "the package holds the suite under /usr with its dependencies"
