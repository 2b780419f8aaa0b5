#!/usr/bin/env bash
# Downloads one large file with `update-tool fetch` from the fault-injection server
# on loopback, which drops the connection once halfway; the fetch retries and
# asks for the rest with a Range request. Prints the body bytes the server sent in
# all (it counts them), against the file's size.
# usage: BUILD_BIN=<folder holding update-tool> bench/resume.sh
#   SIZE_MIB (default 1024) size of the file; DROP_PERCENT (default 50) where the
#   connection drops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
size=$((${SIZE_MIB:-1024} * 1024 * 1024))
drop=$((size * ${DROP_PERCENT:-50} / 100))
bench_update_tool

bench_setup resume
mkdir -p "$work/www" "$work/out"
server=$root/update/engine/testing/http_test_server.py

# The route's body is the bytes i % 251: its digest holds the fetch to exactly them.
digest=$(/usr/bin/python3 - "$size" <<'PY'
import hashlib, sys
size = int(sys.argv[1])
block = bytes(range(251)) * 4177  # a whole number of periods, about 1 MiB
digest = hashlib.sha256()
done = 0
while done < size:
    n = min(len(block), size - done)
    digest.update(block[:n])
    done += n
print(digest.hexdigest())
PY
)

coproc SERVER { exec /usr/bin/python3 "$server" --sent "$work/sent.log" "$work/www"; }
bench_pids+=("$SERVER_PID")
read -r port <&"${SERVER[0]}"
url=http://127.0.0.1:$port/resumable/$size/$drop

time_command "$work/fetch.times" "$tool" fetch --retry-wait 0 --sha256 "$digest" "$url" "$work/out/file.bin"
[[ $(stat -c %s "$work/out/file.bin") -eq $size ]] || { echo "short download" >&2; exit 1; }

echo "requests (body bytes sent, path):"
sed 's/^/  /' "$work/sent.log"
sent=$(awk '{ s += $1 } END { print s }' "$work/sent.log")
awk -v sent="$sent" -v size="$size" -v wall="$(cut -d' ' -f1 "$work/fetch.times")" 'BEGIN {
  printf "file %d bytes, sent %d bytes in all: %.4f of the file (%.3f GiB), fetch %.2f s\n",
    size, sent, sent / size, sent / 1073741824, wall
}'
echo "target: at most 1.05 times the file"
