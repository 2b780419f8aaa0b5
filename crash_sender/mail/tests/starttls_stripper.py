"""A man in the middle for the mail client's tests: hides STARTTLS from the client.

usage: starttls_stripper.py UPSTREAM_PORT RECORD

Listens on a free port of 127.0.0.1, prints the port on a line of its own, accepts
one connection and relays it to UPSTREAM_PORT of 127.0.0.1. Every reply line of
the server that announces STARTTLS is deleted on its way to the client (the reply
stays well-formed); every byte the client sends is passed on unchanged and appended
to RECORD at once, so a test can see what went over the wire in clear. Ends when
either side closes.
"""
import socket
import sys
import threading


def is_starttls(line):
    return line[4:].rstrip(b"\r\n").strip().upper() == b"STARTTLS"


def without_starttls(reply):
    """`reply` (complete lines, the last one "NNN text") with STARTTLS deleted."""
    lines = [line for line in reply if not is_starttls(line)]
    if lines and lines[-1][3:4] == b"-":
        lines[-1] = lines[-1][:3] + b" " + lines[-1][4:]
    return b"".join(lines)


def server_to_client(server, client):
    pending = b""
    reply = []
    while True:
        chunk = server.recv(65536)
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            line, _, pending = pending.partition(b"\n")
            reply.append(line + b"\n")
            if line[3:4] != b"-":
                client.sendall(without_starttls(reply))
                reply = []
    client.shutdown(socket.SHUT_WR)


def main():
    upstream_port, record_path = int(sys.argv[1]), sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    client, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", upstream_port))
    record = open(record_path, "ab", buffering=0)
    threading.Thread(target=server_to_client, args=(server, client), daemon=True).start()
    try:
        while True:
            chunk = client.recv(65536)
            if not chunk:
                break
            record.write(chunk)
            server.sendall(chunk)
    except OSError:
        pass
    server.close()
    client.close()


main()
