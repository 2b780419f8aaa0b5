# Shared by the benchmark scripts: a scratch folder and background servers that
# are cleaned up on exit, paired timing of two commands, and medians.
# Source it; it defines functions only.

# bench_setup NAME: makes $work (a scratch folder) and arranges that it, and every
# process started with bench_background, goes away when the script exits.
bench_setup() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/bench-$1.XXXXXX")
  bench_pids=()
  trap bench_cleanup EXIT
}

bench_cleanup() {
  local pid
  for pid in "${bench_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}

# bench_background COMMAND...: starts a server for the benchmark, stopped at exit.
bench_background() {
  "$@" &
  bench_pids+=($!)
}

# bench_update_tool: sets $tool to the update-tool of the build named by $BUILD_BIN,
# as an absolute path, or stops the script when there is none.
bench_update_tool() {
  tool=$(cd "${BUILD_BIN:?BUILD_BIN must name the folder holding update-tool}" && pwd)/update-tool
  [[ -x $tool ]] || { echo "no update-tool in $BUILD_BIN" >&2; exit 1; }
}

# bench_random_file PATH MIB: a file of MIB MiB of random bytes, which no
# compression shrinks.
bench_random_file() {
  echo "making a $2 MiB file..."
  head -c $(($2 * 1024 * 1024)) /dev/urandom >"$1"
}

# free_port: a loopback port nobody listens on right now.
free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# bench_nginx FILE...: serves $work/www with nginx on a free loopback port, stopped
# at exit; sets $base to "http://127.0.0.1:PORT". Returns once FILE (a path below
# the root) is served, and has read each FILE once, so that the page cache holds it.
# With $nginx_limit_rate set (nginx's limit_rate, e.g. 125m) each answer is sent
# at most that fast, as over a line of that speed.
bench_nginx() {
  local file prefix
  base=http://127.0.0.1:$(free_port)
  # One folder per server: a script may start more than one.
  prefix=$work/nginx-${base##*:}
  mkdir -p "$prefix"
  sed -e "s|@PREFIX@|$prefix|g" -e "s|@ROOT@|$work/www|g" -e "s|@PORT@|${base##*:}|g" \
    -e "s|tcp_nopush on;|tcp_nopush on;\n    limit_rate ${nginx_limit_rate:-0};|" \
    "$(dirname "${BASH_SOURCE[0]}")/../update/engine/testing/nginx_test.conf.in" >"$prefix/nginx.conf"
  bench_background /usr/sbin/nginx -p "$prefix" -c "$prefix/nginx.conf"
  for _ in $(seq 100); do
    curl -sfI "$base/$1" -o /dev/null && break
    sleep 0.05
  done
  for file in "$@"; do
    curl -s -o /dev/null "$base/$file"
  done
}

# Reads numbers, one a line; prints their median.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_command RESULT_FILE COMMAND...: runs the command under /usr/bin/time and
# appends "wall cpu" (seconds; cpu = user + system) to RESULT_FILE. The wall time
# is taken to the microsecond ($EPOCHREALTIME): /usr/bin/time's own counts in
# hundredths, too coarse for runs of a tenth of a second.
time_command() {
  local result=$1 timing begun ended
  shift
  timing=$(mktemp)
  begun=$EPOCHREALTIME
  /usr/bin/time -o "$timing" -f "%U %S" "$@" >/dev/null 2>>"${BENCH_STDERR:-/dev/null}"
  ended=$EPOCHREALTIME
  awk -v wall="$(awk -v a="$begun" -v b="$ended" 'BEGIN { print b - a }')" \
    '{ printf "%.4f %.3f\n", wall, $1 + $2 }' "$timing" >>"$result"
  rm -f "$timing"
}

# report_medians NAME_A TIMES_A NAME_B TIMES_B: medians of both and A/B ratios.
report_medians() {
  local a_wall a_cpu b_wall b_cpu
  a_wall=$(cut -d' ' -f1 "$2" | median)
  a_cpu=$(cut -d' ' -f2 "$2" | median)
  b_wall=$(cut -d' ' -f1 "$4" | median)
  b_cpu=$(cut -d' ' -f2 "$4" | median)
  awk -v an="$1" -v aw="$a_wall" -v ac="$a_cpu" -v bn="$3" -v bw="$b_wall" -v bc="$b_cpu" 'BEGIN {
    printf "median  %-22s wall %.3f s  cpu %.3f s\n", an, aw, ac
    printf "median  %-22s wall %.3f s  cpu %.3f s\n", bn, bw, bc
    printf "ratio   %s / %s:  wall %.3f  cpu %.3f\n", an, bn, aw / bw, (bc > 0 ? ac / bc : 0)
  }'
}
