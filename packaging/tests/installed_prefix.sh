#!/usr/bin/env bash
# The suite installed from the build into a scratch prefix, for the tests that
# use the installed suite as a host or a user would; and its removal.
# usage: installed_prefix.sh install BUILD_DIR | remove
# The prefix is $TMPDIR/lobby-suite-prefix, where those tests look for it.
set -euo pipefail
prefix=${TMPDIR:-/tmp}/lobby-suite-prefix
rm -rf "$prefix"
if [[ $1 == install ]]; then
  if ! log=$(cmake --install "$2" --prefix "$prefix" 2>&1); then
    echo "$log" >&2
    exit 1
  fi
  echo "installed into $prefix"
fi
