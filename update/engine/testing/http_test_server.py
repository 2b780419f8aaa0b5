#!/usr/bin/python3
"""HTTP server for download tests: serves a folder and misbehaves on request.

usage: http_test_server.py [--tls PEM] [--log FILE] [--sent FILE] ROOT

Binds 127.0.0.1 on a free port and prints that port on the first line of standard
output once it accepts connections. Runs until it is terminated. With --tls it
speaks HTTPS with the certificate and key in PEM (self_signed_tls.pem is one that
no client trusts). With --log it appends a line for every request to FILE, written
before the answer: "METHOD PATH range=VALUE if-range=VALUE" (values empty when the
request has no such header). With --sent it appends "BYTES PATH" to FILE after each
answer of a route below, BYTES the body bytes it wrote: what went over the wire.

Routes (N, TOTAL, SENT, CHUNK, MS are decimal numbers; bodies are the pattern
bytes  i % 251  for i = 0, 1, ... unless said otherwise):
  /status/N                 status N, Content-Length, body "status N body"
  /nolength/N               N pattern bytes, no Content-Length, connection closed
  /chunked/N                N pattern bytes in chunked transfer encoding
  /drop/TOTAL/SENT          announces TOTAL bytes, sends SENT, closes the connection
  /stall/TOTAL/SENT         announces TOTAL bytes, sends SENT, then stays silent
  /silent                   accepts the request and never answers
  /slow/TOTAL/CHUNK/MS      TOTAL bytes, CHUNK bytes every MS milliseconds
  /redirect/N?to=PATH       status N (301, 302, 303, 307, 308) with Location PATH
  /headers                  the request line and headers as the body (text/plain)
  /pattern/N                N pattern bytes with Content-Length
  /resumable/TOTAL[/AT...]  TOTAL pattern bytes with "Accept-Ranges: bytes" and an ETag
                            ("v1"), honouring "Range: bytes=N-" (206 with Content-Range;
                            416 past the end) unless an If-Range names another version;
                            each AT is a byte at which the connection is closed, once.
                            Query: etag=TAG  the ETag's text; weak=1  a weak ETag;
                            lastmod=1  Last-Modified instead of an ETag; ranges=0  no
                            Accept-Ranges, Range ignored; changed=1  after the first
                            close the file changes (ETag "TAG-2", bytes (i + 1) % 251);
                            stall=1  stays silent at AT instead of closing; skew=K
                            answers a Range with the part from K bytes later;
                            keepetag=1  the changed file keeps the ETag "TAG";
                            lie=short|long  a 206 sends a Content-Length and body
                            500 bytes shorter or longer than its Content-Range;
                            lie=total  a 206 names a file 500 bytes longer (with
                            the body to match); lie=unasked  a request without
                            Range gets a 206 of the bytes from 500 on
  /unavailable/TIMES/TOTAL  status 503 TIMES times, then TOTAL pattern bytes
  anything else             the file under ROOT (GET and HEAD), or 404
"""

import email.utils
import http.server
import re
import socket
import ssl
import sys
import threading
import time
import urllib.parse

# A silent or stalling route waits at most this long; the test has given up by then.
SILENCE_LIMIT_SECONDS = 120


PERIOD = 251
BASE = bytes(range(PERIOD))


def pattern(start, count):
    offset = start % PERIOD
    return (BASE * ((offset + count) // PERIOD + 1))[offset:offset + count]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def log_request_line(self):
        if self.server.request_log is None:
            return
        line = "%s %s range=%s if-range=%s\n" % (self.command, self.path,
                                                 self.headers.get("Range", ""),
                                                 self.headers.get("If-Range", ""))
        with self.server.log_lock:
            with open(self.server.request_log, "a", encoding="latin-1") as log:
                log.write(line)

    def do_HEAD(self):
        self.log_request_line()
        super().do_HEAD()

    def do_GET(self):
        self.log_request_line()
        url = urllib.parse.urlsplit(self.path)
        parts = [p for p in url.path.split("/") if p]
        route = getattr(self, "route_" + parts[0], None) if parts else None
        if route is None:
            return super().do_GET()
        try:
            numbers = [int(p) for p in parts[1:]]
        except ValueError:
            self.send_error(400, "numbers expected")
            return
        self.body_bytes = 0
        try:
            route(*numbers, query=urllib.parse.parse_qs(url.query))
        except TypeError:
            self.send_error(400, "wrong number of arguments")
        except (BrokenPipeError, ConnectionResetError):
            pass
        finally:
            self.log_body_bytes()

    def send_head_with(self, status, length=None, content_type="application/octet-stream",
                       extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()

    def send_pattern(self, start, count, step=256 * 1024):
        sent = 0
        while sent < count:
            n = min(step, count - sent)
            self.wfile.write(pattern(start + sent, n))
            sent += n
            self.body_bytes += n
        self.wfile.flush()

    def log_body_bytes(self):
        if self.server.sent_log is None:
            return
        with self.server.log_lock:
            with open(self.server.sent_log, "a", encoding="latin-1") as log:
                log.write("%d %s\n" % (self.body_bytes, self.path))

    def close_now(self):
        self.close_connection = True
        self.wfile.flush()
        self.connection.shutdown(2)

    def stay_silent(self):
        self.wfile.flush()
        self.connection.settimeout(1.0)
        deadline = time.monotonic() + SILENCE_LIMIT_SECONDS
        while time.monotonic() < deadline:
            try:
                if self.connection.recv(4096) == b"":
                    break  # the client has gone away
            except socket.timeout:
                pass
        self.close_connection = True

    def route_status(self, status, query):
        body = ("status %d body" % status).encode()
        self.send_head_with(status, len(body), "text/plain")
        self.wfile.write(body)

    def route_pattern(self, count, query):
        self.send_head_with(200, count)
        self.send_pattern(0, count)

    def route_nolength(self, count, query):
        self.send_head_with(200, None, extra=[("Connection", "close")])
        self.send_pattern(0, count)
        self.close_connection = True

    def route_chunked(self, count, query):
        self.send_head_with(200, None, extra=[("Transfer-Encoding", "chunked")])
        sent = 0
        while sent < count:
            n = min(10000, count - sent)
            self.wfile.write(b"%x\r\n" % n + pattern(sent, n) + b"\r\n")
            sent += n
        self.wfile.write(b"0\r\n\r\n")

    def route_drop(self, total, sent, query):
        self.send_head_with(200, total)
        self.send_pattern(0, sent)
        self.close_now()

    def route_stall(self, total, sent, query):
        self.send_head_with(200, total)
        self.send_pattern(0, sent)
        self.stay_silent()

    def route_silent(self, query):
        self.stay_silent()

    def route_slow(self, total, chunk, interval_ms, query):
        self.send_head_with(200, total)
        sent = 0
        while sent < total:
            n = min(max(chunk, 1), total - sent)
            self.send_pattern(sent, n)
            sent += n
            if sent < total:
                time.sleep(interval_ms / 1000.0)

    def url_state(self, **initial):
        """What a stateful route remembers between requests for this very URL."""
        with self.server.log_lock:
            return self.server.url_states.setdefault(self.path, dict(initial))

    def route_resumable(self, total, *close_at, query):
        def flag(name):
            return query.get(name, ["0"])[0] == "1"

        state = self.url_state(closed=set(), version=1)
        with self.server.log_lock:
            version = state["version"]
        ranges = query.get("ranges", ["1"])[0] != "0"
        renamed = version > 1 and not flag("keepetag")
        tag = query.get("etag", ["v1"])[0] + ("-%d" % version if renamed else "")
        if flag("lastmod"):
            validator = ("Last-Modified", email.utils.formatdate(1e9 + version * 1000, usegmt=True))
        else:
            validator = ("ETag", ('W/"%s"' if flag("weak") else '"%s"') % tag)
        extra = [validator] + ([("Accept-Ranges", "bytes")] if ranges else [])
        start = 0
        partial = False
        lie = query.get("lie", [""])[0]
        asked = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", ""))
        if_range = self.headers.get("If-Range")
        if ranges and asked and if_range in (None, validator[1]):
            start = int(asked.group(1)) + int(query.get("skew", ["0"])[0])
            if start >= total:
                self.send_head_with(416, 0, extra=extra + [("Content-Range", "bytes */%d" % total)])
                return
            partial = True
        elif not asked and lie == "unasked":
            start = 500
            partial = True
        length = total - start
        if partial:
            named_total = total + (500 if lie == "total" else 0)
            extra.append(("Content-Range",
                          "bytes %d-%d/%d" % (start, named_total - 1, named_total)))
            length += {"short": -500, "long": 500, "total": 500}.get(lie, 0)
        stop = start + length
        with self.server.log_lock:
            pending = sorted(at for at in close_at
                             if at not in state["closed"] and start < at < stop)
            end = pending[0] if pending else stop
            if pending:
                state["closed"].add(end)
                if flag("changed"):
                    state["version"] = version + 1
        self.send_head_with(206 if partial else 200, length, extra=extra)
        self.send_pattern(start + version - 1, end - start)
        if end < stop and flag("stall"):
            self.stay_silent()
        elif end < stop:
            self.close_now()

    def route_unavailable(self, times, total, query):
        state = self.url_state(failed=0)
        with self.server.log_lock:
            fail = state["failed"] < times
            state["failed"] += fail
        if fail:
            self.route_status(503, query)
        else:
            self.route_pattern(total, query)

    def route_redirect(self, status, query):
        target = query.get("to", ["/"])[0]
        self.send_head_with(status, 0, "text/plain", extra=[("Location", target)])

    def route_headers(self, query):
        lines = [self.requestline] + ["%s: %s" % item for item in self.headers.items()]
        body = ("\r\n".join(lines) + "\r\n").encode("latin-1")
        self.send_head_with(200, len(body), "text/plain")
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_log = None
    sent_log = None
    log_lock = threading.Lock()
    url_states = {}


def main():
    args = sys.argv[1:]
    options = {}
    while len(args) >= 2 and args[0] in ("--tls", "--log", "--sent"):
        options[args[0]] = args[1]
        args = args[2:]
    if len(args) != 1:
        sys.stderr.write("usage: http_test_server.py [--tls PEM] [--log FILE] [--sent FILE] ROOT\n")
        return 2
    root = args[0]
    pem = options.get("--tls")
    server = Server(("127.0.0.1", 0),
                    lambda *handler_args: Handler(*handler_args, directory=root))
    server.request_log = options.get("--log")
    server.sent_log = options.get("--sent")
    if pem:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(pem)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    sys.stdout.write("%d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
