#!/usr/bin/env bash
# The five Debian packages cpack makes (the fixture debian_packages): the libraries
# for hosts in packages named by their SONAMEs, their development files apart, the
# programs in lobby-suite; each package's files, section, dependencies, control
# files and changelog.
# usage: debian_contents_test.sh VERSION MAINTAINER
set -euo pipefail
version=$1
maintainer=$2
debs=${TMPDIR:-/tmp}/lobby-suite-debs
arch=$(dpkg --print-architecture)
lib=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
work=$(mktemp -d "${TMPDIR:-/tmp}/debian-contents.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

packages=(lobby-suite liblum2wui0 liblum2wui-dev libaudio0 libaudio0-dev)
made=$(cd "$debs" && ls)
[[ $made == "$(printf '%s\n' "${packages[@]/%/_${version}_$arch.deb}" | sort)" ]] ||
  fail "the packages made: $made"
deb() { echo "$debs/$1_${version}_$arch.deb"; }
field() { dpkg-deb -f "$(deb "$1")" "$2"; }
contents() { dpkg-deb -c "$(deb "$1")" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|'; }

declare -A section=([lobby-suite]=net [liblum2wui0]=libs [libaudio0]=libs
  [liblum2wui-dev]=libdevel [libaudio0-dev]=libdevel)
# What each package must depend on: ours at the very same version, Debian's as
# dpkg-shlibdeps finds them from what the files link.
same="(= $version)"
declare -A needs=(
  [lobby-suite]="liblum2wui0 $same|libaudio0 $same|libqt6widgets6|libcurl4|libarchive13|libssl3|libc6|libstdc++6"
  [liblum2wui0]="libqt6widgets6|libqt6gui6|libqt6core6|libc6|libstdc++6"
  [libaudio0]="libsdl2-2.0-0|libsndfile1|libvorbis0a|libqt6core6|libc6|libstdc++6"
  [liblum2wui-dev]="liblum2wui0 $same|qt6-base-dev"
  [libaudio0-dev]="libaudio0 $same")
for package in "${packages[@]}"; do
  [[ $(field "$package" Package) == "$package" ]] || fail "$package is named $(field "$package" Package)"
  [[ $(field "$package" Version) == "$version" ]] || fail "$package's version"
  [[ $(field "$package" Architecture) == "$arch" ]] || fail "$package's architecture"
  [[ $(field "$package" Maintainer) == "$maintainer" ]] ||
    fail "$package's maintainer is $(field "$package" Maintainer), not $maintainer"
  [[ $(field "$package" Section) == "${section[$package]}" ]] ||
    fail "$package's section is $(field "$package" Section), not ${section[$package]}"
  depends=", $(field "$package" Depends),"
  echo "$package Depends: ${depends:2:-1}"
  IFS='|' read -r -a wanted <<<"${needs[$package]}"
  for needed in "${wanted[@]}"; do
    # "NAME (= VERSION)" exactly; NAME alone at any version.
    if [[ $needed == *"("* ]]; then
      [[ $depends == *[\ ,]"$needed",* ]] || fail "$package does not depend on $needed"
    else
      [[ $depends == *[\ ,]"$needed"[\ ,]* ]] || fail "$package does not depend on $needed"
    fi
  done
  # Copyright and changelog, the changelog's last entry being this version, signed
  # by the maintainer.
  contents "$package" >"$work/$package.files"
  for doc in copyright changelog.gz; do
    grep -qx "/usr/share/doc/$package/$doc" "$work/$package.files" ||
      fail "$package lacks /usr/share/doc/$package/$doc"
  done
  dpkg-deb --fsys-tarfile "$(deb "$package")" |
    tar -xO "./usr/share/doc/$package/changelog.gz" | gzip -d >"$work/changelog"
  grep -q "^lobby-suite ($version) " <(head -n 1 "$work/changelog") ||
    fail "$package's changelog begins $(head -n 1 "$work/changelog")"
  grep -q "^ -- $maintainer  " <(grep -m 1 '^ -- ' "$work/changelog") ||
    fail "$package's changelog is signed $(grep -m 1 '^ -- ' "$work/changelog")"
  outside=$(grep -v '^/usr/' "$work/$package.files" || true)
  [[ -z $outside ]] || fail "$package has files outside /usr: $outside"
done
# What the windows need that no library tells: a CJK font and Qt's own translations
# of its standard buttons.
recommends=$(field lobby-suite Recommends)
for wanted in fonts-wqy-microhei qt6-translations-l10n; do
  [[ $recommends == *"$wanted"* ]] || fail "lobby-suite's Recommends lacks $wanted: $recommends"
done

# Each package's own files, by package; no file is in two packages.
duplicates=$(cat "$work"/*.files | sort | uniq -d | grep -v '^/usr/share/doc/' || true)
[[ -z $duplicates ]] || fail "files in two packages: $duplicates"
programs=(update-tool lobby-sim crash-mail config-tool skin-view audio-play LumCrashSender
  update-link)
declare -A expected=(
  [lobby-suite]="${programs[*]/#//usr/bin/} ${programs[*]/#//usr/share/man/man1/}
    $lib/lobby-suite/UpDate $lib/lobby-suite/libUnzip.so $lib/lobby-suite/SHARED-COPY
    $lib/lobby-suite/UpDate.desktop /usr/share/applications/LumCrashSender.desktop
    /usr/share/applications/skin-view.desktop"
  [liblum2wui0]="$lib/liblum2wui.so.0 $lib/liblum2wui.so.$version"
  [libaudio0]="$lib/libAudio.so.0 $lib/libAudio.so.$version"
  [liblum2wui-dev]="/usr/include/lum2wui/lum2wui.h $lib/liblum2wui.so
    $lib/cmake/lum2wui/lum2wuiConfig.cmake $lib/cmake/lum2wui/lum2wuiConfigVersion.cmake
    $lib/cmake/lum2wui/lum2wuiTargets.cmake"
  [libaudio0-dev]="/usr/include/audio/audio_play.h $lib/libAudio.so
    $lib/cmake/Audio/AudioConfig.cmake $lib/cmake/Audio/AudioConfigVersion.cmake
    $lib/cmake/Audio/AudioTargets.cmake")
for package in "${packages[@]}"; do
  for path in ${expected[$package]}; do
    # A manual page is compressed: NAME.1.gz.
    [[ $path == /usr/share/man/man1/* ]] && path=$path.1.gz
    grep -qx "$path" "$work/$package.files" || fail "$package lacks $path"
  done
done
# Every program in /usr/bin has its manual page.
for program in $(sed -n 's|^/usr/bin/||p' "$work/lobby-suite.files"); do
  grep -qx "/usr/share/man/man1/$program.1.gz" "$work/lobby-suite.files" ||
    fail "/usr/bin/$program has no manual page"
done
# Nothing where another package's files could clash, nor Update among the
# system's programs (it would install games into /usr/bin).
for path in /usr/include/lum2wui.h /usr/include/audio_play.h /usr/lib/liblum2wui.so.0 \
  /usr/lib/libAudio.so.0 /usr/bin/UpDate /usr/bin/libUnzip.so "$lib/libUnzip.so"; do
  if grep -qx "$path" "$work"/*.files; then fail "a package holds $path"; fi
done

# The library packages: the loader's cache follows through the ldconfig trigger,
# not through maintainer scripts, and shlibs names each SONAME's package.
declare -A soname=([liblum2wui0]="liblum2wui 0" [libaudio0]="libAudio 0")
for package in "${packages[@]}"; do
  mkdir "$work/$package.control"
  dpkg-deb -e "$(deb "$package")" "$work/$package.control"
  for script in preinst postinst prerm postrm; do
    [[ ! -e $work/$package.control/$script ]] || fail "$package has a $script"
  done
  if [[ -n ${soname[$package]:-} ]]; then
    [[ $(cat "$work/$package.control/triggers") == "activate-noawait ldconfig" ]] ||
      fail "$package's triggers: $(cat "$work/$package.control/triggers" 2>&1)"
    [[ $(cat "$work/$package.control/shlibs") == "${soname[$package]} $package (>= $version)" ]] ||
      fail "$package's shlibs: $(cat "$work/$package.control/shlibs" 2>&1)"
  elif [[ -e $work/$package.control/triggers || -e $work/$package.control/shlibs ]]; then
    fail "$package, without a library, has triggers or shlibs"
  fi
done
echo "five packages, each with its files, section, dependencies and control files"
