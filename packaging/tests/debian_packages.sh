#!/usr/bin/env bash
# The Debian packages of the build, made by cpack into a scratch folder, for the
# tests that check and install them (the fixture debian_packages); and their removal.
# usage: debian_packages.sh make BUILD_DIR | remove
# The folder is $TMPDIR/lobby-suite-debs, where those tests look for the packages.
set -euo pipefail
out=${TMPDIR:-/tmp}/lobby-suite-debs
rm -rf "$out"
if [[ $1 == make ]]; then
  mkdir -p "$out"
  if ! log=$(cd "$out" && cpack --config "$2/CPackConfig.cmake" -G DEB -B "$out/cpack" 2>&1); then
    echo "$log" >&2
    exit 1
  fi
  mv "$out"/cpack/*.deb "$out"
  rm -rf "$out/cpack"
  for package in "$out"/*.deb; do
    echo "$(basename "$package"): $(stat -c %s "$package") bytes"
  done
fi
