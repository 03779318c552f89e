#!/usr/bin/env python3
"""A loopback TCP proxy whose connections a test can cut.

    tcp_cut_proxy.py TARGET_PORT REFUSE_SECONDS

Listens on 127.0.0.1 on a free port and prints "proxy on PORT" once it does; every connection made to it is
carried to 127.0.0.1:TARGET_PORT, bytes unchanged, both ways. On SIGUSR1 every carried connection is closed
at both ends at once (as a network that goes away) and, for REFUSE_SECONDS, new connections are closed as
soon as they are accepted; it prints "cut N connections" and, when it takes connections again,
"taking connections". SIGTERM ends it.
"""
import os
import selectors
import signal
import socket
import sys
import threading
import time

target_port = int(sys.argv[1])
refuse_seconds = float(sys.argv[2])

lock = threading.Lock()
pairs = []  # (client socket, server socket) of the carried connections
refuse_until = 0.0
cut_asked = threading.Event()


def say(text):
    print(text, flush=True)


def close_pair(pair):
    for s in pair:
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            s.close()
        except OSError:
            pass


def carry(pair):
    """Copies bytes both ways until either side ends or the pair is cut."""
    sel = selectors.DefaultSelector()
    client, server = pair
    sel.register(client, selectors.EVENT_READ, server)
    sel.register(server, selectors.EVENT_READ, client)
    try:
        while True:
            for key, _ in sel.select():
                data = key.fileobj.recv(65536)
                if not data:
                    return
                key.data.sendall(data)
    except (OSError, ValueError):
        return
    finally:
        sel.close()
        with lock:
            if pair in pairs:
                pairs.remove(pair)
        close_pair(pair)


def on_cut(signum, frame):
    cut_asked.set()


def cut():
    global refuse_until
    with lock:
        taken = list(pairs)
        pairs.clear()
        refuse_until = time.monotonic() + refuse_seconds
    for pair in taken:
        close_pair(pair)
    say(f"cut {len(taken)} connections")


def main():
    signal.signal(signal.SIGUSR1, on_cut)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    listener.settimeout(0.05)
    say(f"proxy on {listener.getsockname()[1]}")
    refusing = False
    while True:
        if cut_asked.is_set():
            cut_asked.clear()
            cut()
            refusing = True
        if refusing and time.monotonic() >= refuse_until:
            refusing = False
            say("taking connections")
        try:
            client, _ = listener.accept()
        except (socket.timeout, InterruptedError):
            continue
        if refusing:
            close_pair((client,))
            continue
        try:
            server = socket.create_connection(("127.0.0.1", target_port))
        except OSError:
            close_pair((client,))
            continue
        pair = (client, server)
        with lock:
            pairs.append(pair)
        threading.Thread(target=carry, args=(pair,), daemon=True).start()


main()
