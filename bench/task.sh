#!/usr/bin/env bash
# One whole task through `update-tool run` (index file, update list, the download
# of a zip, DEC), against `curl -s -o` of the same zip followed by `bsdtar -xf`,
# in paired runs, for two games: a zip of 2,000 small files and one 100 MB file,
# and a zip of one small file (where fixed waits would show). Prints the medians,
# their ratio and their difference.
# Targets: game wall ratio <= 1.10; one-file zip at most 20 ms above the peer.
# usage: BUILD_BIN=<folder holding update-tool> bench/task.sh   (RUNS, default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
runs=${RUNS:-5}
bench_update_tool

bench_setup task
mkdir -p "$work/www" "$work/tree/game/small" "$work/tree/one" "$work/out"

echo "making the games..."
for i in $(seq 1 2000); do
  printf 'file %d of the small ones\n%*s\n' "$i" $((i % 900)) "" >"$work/tree/game/small/f$i.txt"
done
head -c $((100 * 1000 * 1000)) /dev/urandom >"$work/tree/game/big.bin"
echo "a single small file" >"$work/tree/one/readme.txt"
(cd "$work/tree/game" && zip -qr "$work/www/game.zip" .)
(cd "$work/tree/one" && zip -qr "$work/www/one.zip" .)

# The lists name the server, so they are written once it has its port.
chmod -R a+rX "$work/www"
bench_nginx game.zip one.zip
for game in game one; do
  printf '[config]\r\nother=%s/%s-list.ini\r\n' "$base" "$game" >"$work/www/$game-index.ini"
  printf '[list0]\r\naction=3\r\nsrcfile=%s/%s.zip\r\ndestfile=%s.zip\r\ncmd=DEC\r\n[list1]\r\naction=0\r\n' \
    "$base" "$game" "$game" >"$work/www/$game-list.ini"
done
chmod -R a+rX "$work/www"

# check_and_clear GAME: the install folder holds the game's files, then is emptied.
check_and_clear() {
  local expected=1
  [[ $1 == game ]] && expected=2001
  [[ $(find "$work/out" -type f ! -name '*.zip' | wc -l) -eq $expected ]] ||
    { echo "incomplete install of $1" >&2; exit 1; }
  rm -rf "$work/out" && mkdir "$work/out"
}

for game in game one; do
  : >"$work/tool.times"
  : >"$work/peer.times"
  tool_run() {
    (cd "$work" && time_command "$work/tool.times" "$tool" run "$base/$game-index.ini" 1.0 \
      --dir "$work/out")
  }
  peer_run() {
    time_command "$work/peer.times" sh -c \
      "curl -s -o '$work/out/$game.zip' '$base/$game.zip' && bsdtar -xf '$work/out/$game.zip' -C '$work/out'"
  }
  for ((i = 1; i <= runs; i++)); do
    # Alternate who goes first, so that neither always finds a warmer cache.
    if ((i % 2)); then
      tool_run && check_and_clear "$game" && peer_run && check_and_clear "$game"
    else
      peer_run && check_and_clear "$game" && tool_run && check_and_clear "$game"
    fi
    echo "$game run $i: update-tool $(tail -1 "$work/tool.times")  peer $(tail -1 "$work/peer.times")  (wall cpu, s)"
  done
  report_medians "update-tool run ($game)" "$work/tool.times" "curl + bsdtar" "$work/peer.times"
  awk -v a="$(cut -d' ' -f1 "$work/tool.times" | median)" \
    -v b="$(cut -d' ' -f1 "$work/peer.times" | median)" \
    'BEGIN { printf "difference  wall %+.0f ms\n", (a - b) * 1000 }'
done
echo "targets: game wall ratio <= 1.10; one-file zip difference <= +20 ms"
