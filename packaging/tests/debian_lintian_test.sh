#!/usr/bin/env bash
# Debian's own checker on every package cpack makes (the fixture debian_packages):
# no error and no warning. Its whole report, the informational tags too, is
# printed for the record.
# usage: debian_lintian_test.sh
set -euo pipefail
debs=${TMPDIR:-/tmp}/lobby-suite-debs
command -v lintian >/dev/null ||
  { echo "FAILED: lintian is not installed (scripts/install-deps package)" >&2; exit 1; }
# lintian unpacks the packages in TMPDIR and leaves some of its files there: a
# folder of the test's own takes them.
work=$(mktemp -d "${TMPDIR:-/tmp}/debian-lintian.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
report=$(TMPDIR=$work lintian --fail-on error,warning --display-info --show-overrides \
  "$debs"/*.deb 2>&1) || status=$?
echo "${report:-lintian reported nothing}"
errors=$(grep -c '^E: ' <<<"$report" || true)
warnings=$(grep -c '^W: ' <<<"$report" || true)
echo "lintian: $errors errors, $warnings warnings on $(ls "$debs"/*.deb | wc -l) packages"
if ((status != 0 || errors != 0 || warnings != 0)); then
  echo "FAILED: lintian found faults (exit status $status)" >&2
  exit 1
fi
