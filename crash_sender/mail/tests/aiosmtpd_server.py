"""A real SMTP server (aiosmtpd) for the mail client's tests.

usage: aiosmtpd_server.py FOLDER [--tls starttls|implicit CERT KEY] [--plain-only]
                          [--size-limit N] [--strict-8bit]

Listens on a free port of 127.0.0.1 and prints it on a line of its own. AUTH with
user "user" and password "pass" is required.
  --tls starttls CERT KEY  offer STARTTLS and require it before AUTH
  --tls implicit CERT KEY  speak TLS from the first byte
                           (CERT and KEY: the server's certificate chain and key, PEM)
  --plain-only             offer AUTH PLAIN alone (no LOGIN)
  --size-limit N           announce SIZE N and refuse larger messages (default: aiosmtpd's)
  --strict-8bit            refuse a message holding any byte above 127 unless MAIL FROM
                           declared BODY=8BITMIME, as a strict relay does
Message N is written to FOLDER/message-N.eml and its envelope (sender, then
recipients, one a line) to FOLDER/envelope-N.txt before the end of data is accepted.
Runs until terminated.
"""
import argparse
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, folder, strict_8bit):
        self.folder = folder
        self.strict_8bit = strict_8bit
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        declared = any(option.upper() == "BODY=8BITMIME" for option in envelope.mail_options)
        if self.strict_8bit and not declared and any(b > 127 for b in envelope.original_content):
            return "550 5.6.0 improper use of 8-bit data in message body"
        self.count += 1
        with open(os.path.join(self.folder, f"message-{self.count}.eml"), "wb") as f:
            f.write(envelope.content)
        with open(os.path.join(self.folder, f"envelope-{self.count}.txt"), "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == b"user"
          and auth_data.password == b"pass")
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def server_options(arguments):
    """The Controller's keyword arguments for the command line."""
    options = {"auth_require_tls": False}
    if arguments.tls:
        mode, certificate, key = arguments.tls
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(certificate, key)
        if mode == "implicit":
            options["ssl_context"] = context
        else:
            options.update(tls_context=context, require_starttls=True, auth_require_tls=True)
    if arguments.plain_only:
        options["auth_exclude_mechanism"] = ["LOGIN"]
    if arguments.size_limit is not None:
        options["data_size_limit"] = arguments.size_limit
    return options


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--tls", nargs=3, metavar=("MODE", "CERT", "KEY"))
    parser.add_argument("--plain-only", action="store_true")
    parser.add_argument("--size-limit", type=int)
    parser.add_argument("--strict-8bit", action="store_true")
    arguments = parser.parse_args()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    controller = None
    for _ in range(5):
        port = free_port()
        controller = Controller(Recorder(arguments.folder, arguments.strict_8bit),
                                hostname="127.0.0.1", port=port, authenticator=authenticator,
                                auth_required=True, **server_options(arguments))
        try:
            controller.start()
            break
        except Exception:
            controller = None
    if controller is None:
        raise SystemExit(1)
    print(port, flush=True)
    stop.wait()
    controller.stop()


main()
