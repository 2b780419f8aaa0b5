#!/usr/bin/env bash
# Downloads one large file from nginx on loopback with `update-tool fetch --sha256`
# and without it, in paired runs, and prints the medians of wall time and CPU time
# (user + system) of both and their ratios: what holding a download to its digest
# costs. Then the same at a fast line's speed (nginx's limit_rate), where the
# receiving side has time to spare as it has on most real networks.
# usage: BUILD_BIN=<folder holding update-tool> bench/download_hash.sh
#   RUNS (default 5) paired runs; SIZE_MIB (default 1024) size of the file;
#   LINE_RATE (default 125m, nginx's notation; empty: skip) the line's speed;
#   LINE_RUNS (default 3) paired runs at that speed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
runs=${RUNS:-5}
size_mib=${SIZE_MIB:-1024}
line_rate=${LINE_RATE-125m}
line_runs=${LINE_RUNS:-3}
bench_update_tool

bench_setup download_hash
mkdir -p "$work/www" "$work/out"

bench_random_file "$work/www/file.bin" "$size_mib"
digest=$(sha256sum "$work/www/file.bin" | cut -d' ' -f1)

# Runs one download; appends "wall cpu" (seconds) to the file $1.
measure() {
  local out=$work/out/file.bin
  time_command "$@"
  [[ $(stat -c %s "$out") -eq $((size_mib * 1024 * 1024)) ]] || { echo "short download: $*" >&2; exit 1; }
  rm -f "$out"
  [[ -z $(ls -A "$work/out") ]] || { echo "left in the output folder: $(ls -A "$work/out")" >&2; exit 1; }
}

# compare LABEL RUNS: paired runs against the nginx at $base, then the medians.
compare() {
  local label=$1 count=$2 url=$base/file.bin i
  : >"$work/hash.times"
  : >"$work/plain.times"
  for ((i = 1; i <= count; i++)); do
    # Alternate who goes first, so that neither always finds a fresher cache.
    if ((i % 2)); then
      measure "$work/hash.times" "$tool" fetch --sha256 "$digest" "$url" "$work/out/file.bin"
      measure "$work/plain.times" "$tool" fetch "$url" "$work/out/file.bin"
    else
      measure "$work/plain.times" "$tool" fetch "$url" "$work/out/file.bin"
      measure "$work/hash.times" "$tool" fetch --sha256 "$digest" "$url" "$work/out/file.bin"
    fi
    echo "$label run $i: --sha256 $(tail -1 "$work/hash.times")  plain $(tail -1 "$work/plain.times")  (wall cpu, s)"
  done
  report_medians "fetch --sha256 ($label)" "$work/hash.times" "fetch ($label)" "$work/plain.times"
}

bench_nginx file.bin
compare loopback "$runs"
if [[ -n $line_rate ]]; then
  nginx_limit_rate=$line_rate
  bench_nginx file.bin
  compare "$line_rate/s" "$line_runs"
fi
echo "target: wall ratio <= 1.1 ($size_mib MiB)"
