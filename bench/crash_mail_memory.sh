#!/usr/bin/env bash
# Peak memory of crash-mail while it mails a 200 MB report to a local sink that
# reads and discards the message. Attachments are streamed, so the peak must stay
# far below the report's size: the target is under 64 MB.
# usage: [BUILD_BIN=build/bin] bench/crash_mail_memory.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/common.sh"
bin=${BUILD_BIN:-$root/build/bin}
limit_kib=$((64 * 1024))
bench_setup crash-mail

head -c 200000000 /dev/urandom >"$work/report.dmp"

# A test CA and a certificate for 127.0.0.1 that it signed, for the TLS run.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj /CN=bench-ca -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=sink \
  -keyout "$work/sink.key" -out "$work/sink.csr" 2>/dev/null
echo "subjectAltName=IP:127.0.0.1" >"$work/sink.ext"
openssl x509 -req -days 2 -in "$work/sink.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -extfile "$work/sink.ext" -out "$work/sink.pem" 2>/dev/null

# The test suite's scripted server playing a conforming dialogue, the second time
# after STARTTLS; its transcript goes to /dev/null, so it holds no more than one
# received chunk.
dialogue() {
  cat <<'SCRIPT'
send 334 VXNlcm5hbWU6\r\n
read
send 334 UGFzc3dvcmQ6\r\n
read
send 235 ok\r\n
read
send 250 ok\r\n
read
send 250 ok\r\n
read
send 354 go ahead\r\n
data
send 250 discarded\r\n
read
send 221 bye\r\n
SCRIPT
}
{
  printf '%s\n' 'send 220 sink ready\r\n' read 'send 250-sink\r\n250 AUTH LOGIN\r\n' read
  dialogue
} >"$work/plain.txt"
{
  printf '%s\n' 'send 220 sink ready\r\n' read 'send 250-sink\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n' \
    read 'send 220 go ahead\r\n' "tls $work/sink.pem $work/sink.key" read \
    'send 250-sink\r\n250 AUTH LOGIN\r\n' read
  dialogue
} >"$work/tls.txt"

# mail NAME [OPTION]: mails the report to a sink playing $work/NAME.txt; sets
# peak_kib and seconds and fails when the mail was not sent or the peak is over the
# limit.
mail() {
  bench_background /usr/bin/python3 "$root/crash_sender/mail/tests/scripted_smtp_server.py" \
    "$work/$1.txt" /dev/null >"$work/$1.port"
  for _ in $(seq 100); do
    [[ -s $work/$1.port ]] && break
    sleep 0.1
  done
  local port
  port=$(head -n1 "$work/$1.port")
  SSL_CERT_FILE=$work/ca.pem /usr/bin/time -f "%M %e" -o "$work/$1.usage" "$bin/crash-mail" \
    ${2:+"$2"} "crash@example.com#dev@example.com#$work/report.dmp#0#127.0.0.1:$port#user#pass" \
    >"$work/$1.lines" || {
    echo "FAIL: $1 mail not sent:" >&2
    tail -n5 "$work/$1.lines" >&2
    exit 1
  }
  read -r peak_kib seconds <"$work/$1.usage"
  if ((peak_kib >= limit_kib)); then
    echo "FAIL: $1 peak memory ${peak_kib} KiB over the limit" >&2
    exit 1
  fi
}

# The plain-text sink has no TLS: its login in clear is allowed explicitly.
mail plain --allow-plaintext-login
plain_seconds=$seconds plain_kib=$peak_kib
mail tls
echo "crash-mail mailed 200 MB: plain text ${plain_seconds} s, peak RSS ${plain_kib} KiB;" \
  "STARTTLS ${seconds} s, peak RSS ${peak_kib} KiB (limit ${limit_kib} KiB)"
