#!/usr/bin/env bash
# The CPU time Update (UpDate, with its window on Xvfb) takes, sampled from
# /proc/PID/stat: over 5 s while it sits idle, connected to its lobby client
# before any task has come, then over 10 s while three tasks are in its list and
# one at a time downloads at a throttled 100 KB/s. Prints each as the percent of
# one core.
# Targets: under 5 % downloading, under 1 % idle.
# usage: BUILD_BIN=<folder holding UpDate, libUnzip.so, lobby-sim, config-tool> \
#          bench/update_window_cpu.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
bin=$(cd "${BUILD_BIN:?BUILD_BIN must name the folder holding UpDate}" && pwd)
for program in UpDate libUnzip.so lobby-sim config-tool; do
  [[ -e $bin/$program ]] || { echo "no $program in $BUILD_BIN" >&2; exit 1; }
done
idle_seconds=5
busy_seconds=10

bench_setup update_window_cpu
mkdir -p "$work/www" "$work/update" "$work/x" "$work/runtime"
chmod 700 "$work/runtime"
cp "$bin/UpDate" "$bin/libUnzip.so" "$work/update/"

# The fault server's slow route: 18 s per game, far longer than a sample. Only a
# source named like an archive shows its download on the row, hence "?f.zip".
bench_background /usr/bin/python3 "$root/update/engine/testing/http_test_server.py" "$work/www" \
  >"$work/www.port"
# An X server of our own on a free display, reachable only through its abstract
# socket, so it leaves nothing in /tmp.
bench_background Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -nolisten unix \
  3>"$work/x/display" 2>"$work/x/log"
for _ in $(seq 200); do
  [[ -s $work/www.port && -s $work/x/display ]] && break
  sleep 0.05
done
[[ -s $work/www.port && -s $work/x/display ]] || { echo "the servers did not start" >&2; exit 1; }
base=http://127.0.0.1:$(cat "$work/www.port")
export DISPLAY=:$(cat "$work/x/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime

tasks=()
for room in 1 2 3; do
  printf '[config]\r\nother=%s/list-%d.ini\r\n' "$base" "$room" >"$work/www/index-$room.ini"
  printf '[list0]\r\naction=2\r\nsrcfile=%s/slow/1800000/10000/100?f.zip\r\ndestfile=game%d.bin\r\ncmd=\r\n[list1]\r\naction=0\r\n' \
    "$base" "$room" >"$work/www/list-$room.ini"
  tasks+=(--task "$room:game$room:1.0:$base/index-$room.ini")
done

lobby_port=$(free_port)
"$bin/config-tool" "$work/update/lumgame.lcf" set GameSet UpdateSetPort "$lobby_port" >/dev/null
# The lobby client holds the tasks back until the idle sample is taken.
bench_background "$bin/lobby-sim" --port "$lobby_port" --timeout 120 \
  --sleep $(((idle_seconds + 3) * 1000)) "${tasks[@]}" >"$work/lobby.out"
(cd "$work" && exec "$work/update/UpDate") 2>"$work/update.err" &
update_pid=$!
bench_pids+=("$update_pid")

# wait_for_line TEXT: waits until lobby-sim has printed a line starting with TEXT.
wait_for_line() {
  for _ in $(seq 600); do
    grep -q "^$1" "$work/lobby.out" && return 0
    kill -0 "$update_pid" 2>/dev/null || { echo "UpDate ended early:" >&2; cat "$work/update.err" >&2; exit 1; }
    sleep 0.05
  done
  echo "lobby-sim never printed '$1'" >&2
  exit 1
}

ticks_per_second=$(getconf CLK_TCK)
# cpu_ticks: user + system time of UpDate's threads so far, in clock ticks. The
# command name (field 2) may hold blanks, so fields are counted after its ')'.
cpu_ticks() { sed 's/^.*) //' "/proc/$update_pid/stat" | awk '{ print $12 + $13 }'; }

# sample NAME SECONDS: prints the CPU time taken over SECONDS as % of one core.
sample() {
  local ticks_before ticks_after begun ended
  ticks_before=$(cpu_ticks)
  begun=$EPOCHREALTIME
  sleep "$2"
  ticks_after=$(cpu_ticks)
  ended=$EPOCHREALTIME
  awk -v name="$1" -v ticks=$((ticks_after - ticks_before)) -v hz="$ticks_per_second" \
    -v a="$begun" -v b="$ended" \
    'BEGIN { printf "%-12s cpu %.2f s over %.1f s: %.2f %% of one core\n", name, ticks / hz, b - a, 100 * ticks / hz / (b - a) }'
}

wait_for_line connected
sleep 1 # the window's start-up is not part of idling
sample idle "$idle_seconds"
wait_for_line "sent room=3"
sleep 1 # the rows are in; the first game downloads
sample downloading "$busy_seconds"
if grep -q '^report' "$work/lobby.out"; then
  echo "warning: a task ended during the sample; the download phase was shorter than planned" >&2
fi
echo "targets: downloading < 5 %, idle < 1 %"
