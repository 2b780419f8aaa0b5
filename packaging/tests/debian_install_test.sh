#!/usr/bin/env bash
# The Debian packages (the fixture debian_packages) installed and removed by dpkg
# in a scratch root: dpkg checks their dependencies against the system's own
# packages (its status file, copied), the example host builds against the -dev
# packages' files and runs, every manual page reads, and removing the packages
# leaves nothing behind. Nothing outside the scratch root is touched.
# usage: debian_install_test.sh EXAMPLE_SOURCE_DIR HOST_TEST
#   HOST_TEST: example_host_test.sh, which builds and runs the example
set -euo pipefail
example=$1
host_test=$2
debs=${TMPDIR:-/tmp}/lobby-suite-debs
command -v man >/dev/null ||
  { echo "FAILED: man is not installed (scripts/install-deps package)" >&2; exit 1; }
lib=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
work=$(mktemp -d "${TMPDIR:-/tmp}/debian-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

root=$work/root
admin=$work/dpkg
mkdir -p "$root" "$admin"/{info,updates,triggers}
cp /var/lib/dpkg/status "$admin/status"
touch "$admin/available"
export PATH=$PATH:/usr/sbin:/sbin
dpkg_here() {
  dpkg --instdir="$root" --admindir="$admin" --log="$work/dpkg.log" --force-not-root "$@" \
    >"$work/dpkg.out" 2>&1
}
state() { dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' "$1" 2>/dev/null || true; }

# The programs without the libraries they need at their very version: dpkg
# unpacks them and refuses to configure them.
dpkg_here --install "$debs"/lobby-suite_*.deb &&
  fail "lobby-suite was installed without liblum2wui0 and libaudio0"
grep -q 'depends on liblum2wui0 (= ' "$work/dpkg.out" || fail "dpkg said: $(cat "$work/dpkg.out")"
[[ $(state lobby-suite) != installed ]] || fail "lobby-suite is installed without its libraries"
dpkg_here --install "$debs"/*.deb || fail "installing the packages: $(cat "$work/dpkg.out")"
# A library stays while a package that needs it is installed.
dpkg_here --remove libaudio0 && fail "libaudio0 was removed under lobby-suite and libaudio0-dev"
for package in lobby-suite liblum2wui0 liblum2wui-dev libaudio0 libaudio0-dev; do
  [[ $(state "$package") == installed ]] || fail "$package is $(state "$package")"
done
echo "dpkg installed the five packages into $root"

# The installed files: stripped programs and libraries, the libraries by their
# SONAMEs, desktop entries that are valid and start programs in /usr/bin.
for file in usr/bin/skin-view usr/bin/audio-play "$lib/lobby-suite/UpDate" \
  "$lib/liblum2wui.so.0" "$lib/libAudio.so.0"; do
  readelf -S "$root/$file" | grep -q '\.debug_info' && fail "$file keeps its debug sections"
done
for library in liblum2wui.so.0 libAudio.so.0; do
  [[ $(readelf -d "$root/$lib/$library" | grep -o 'soname: \[[^]]*\]') == \
    "soname: [$library]" ]] || fail "the SONAME of $library"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop \
  "$root/$lib/lobby-suite/UpDate.desktop" || fail "a desktop entry is not valid"
for entry in "$root"/usr/share/applications/*.desktop; do
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [[ -x $root/usr/bin/$program ]] || fail "$(basename "$entry") starts '$program', not in /usr/bin"
done

# A host built against the installed files, from nothing of the build.
"$host_test" "$example" "$root/usr" || fail "the example host against the packages"

# Every manual page reads, with its sections.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  text=$(MANWIDTH=80 man -l "$page" 2>"$work/man.err") || fail "man -l $name: $(cat "$work/man.err")"
  [[ ! -s $work/man.err ]] || fail "man -l $name warns: $(cat "$work/man.err")"
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$heading\$" <<<"$text" || fail "the manual page of $name has no $heading"
  done
  [[ -x $root/usr/bin/$name ]] || fail "a manual page for $name, which is not in /usr/bin"
done
echo "$(ls "$root"/usr/share/man/man1 | wc -l) manual pages read"

# Removed, the packages leave no file.
dpkg_here --purge lobby-suite liblum2wui-dev libaudio0-dev liblum2wui0 libaudio0 ||
  fail "removing the packages: $(cat "$work/dpkg.out")"
left=$(find "$root" ! -type d)
[[ -z $left ]] || fail "left after removing the packages: $left"
[[ ! -e $root/$lib/liblum2wui.so.0 ]] || fail "liblum2wui.so.0 was not removed"
echo "dpkg removed the five packages and left no file"
