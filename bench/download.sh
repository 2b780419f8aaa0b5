#!/usr/bin/env bash
# Downloads one large file from nginx on loopback with `update-tool fetch` and with
# `curl -s -o`, in paired runs, and prints the medians of wall time and CPU time
# (user + system) of both and their ratios.
# usage: BUILD_BIN=<folder holding update-tool> bench/download.sh
#   RUNS (default 5) paired runs; SIZE_MIB (default 1024) size of the file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
runs=${RUNS:-5}
size_mib=${SIZE_MIB:-1024}
bench_update_tool

# Output files go to the temporary folder's disk, and are deleted after each run.
bench_setup download
mkdir -p "$work/www" "$work/out"

bench_random_file "$work/www/file.bin" "$size_mib"

bench_nginx file.bin
url=$base/file.bin

# Runs one download; appends "wall cpu" (seconds) to the file $1.
measure() {
  local out=$work/out/file.bin
  time_command "$@"
  [[ $(stat -c %s "$out") -eq $((size_mib * 1024 * 1024)) ]] || { echo "short download: $*" >&2; exit 1; }
  rm -f "$out"
  # The tool writes a hidden part file and renames it into place: nothing may stay beside it.
  [[ -z $(ls -A "$work/out") ]] || { echo "left in the output folder: $(ls -A "$work/out")" >&2; exit 1; }
}

: >"$work/tool.times"
: >"$work/curl.times"
for ((i = 1; i <= runs; i++)); do
  # Alternate who goes first, so that neither always finds a fresher cache.
  if ((i % 2)); then
    measure "$work/tool.times" "$tool" fetch "$url" "$work/out/file.bin"
    measure "$work/curl.times" curl -s -o "$work/out/file.bin" "$url"
  else
    measure "$work/curl.times" curl -s -o "$work/out/file.bin" "$url"
    measure "$work/tool.times" "$tool" fetch "$url" "$work/out/file.bin"
  fi
  echo "run $i: update-tool $(tail -1 "$work/tool.times")  curl $(tail -1 "$work/curl.times")  (wall cpu, s)"
done

report_medians "update-tool fetch" "$work/tool.times" "curl -s -o" "$work/curl.times"
echo "target: wall ratio <= 1.05, cpu ratio <= 1.20 ($size_mib MiB)"
