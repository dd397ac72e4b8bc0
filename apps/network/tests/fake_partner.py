#!/usr/bin/python3
"""A desktop sync partner for the tests, from the device's side of the
protocol: big-endian 16-bit words, the registration exchange, then
messages of flags, length and text. It writes what it hears and says to a
transcript, one line each, and splits and merges its messages across
writes on purpose.

Usage: fake_partner.py ADDRESS TRANSCRIPT SCENARIO [REFRESH] [COUNT]
Scenarios: full (progress, a question, status, end with REFRESH), hangup
(waits for the device's hang-up, ends aborted), idle (a run ends, the
session stays open until the next action), bench (COUNT status messages,
then an end)."""
import os
import socket
import struct
import sys
import time

addr, transcript, scenario = sys.argv[1], sys.argv[2], sys.argv[3]
refresh = sys.argv[4] if len(sys.argv) > 4 else ""
count = int(sys.argv[5]) if len(sys.argv) > 5 else 0
out = open(transcript, "a", buffering=1)


def log(line):
    out.write(line + "\n")


def recv_exact(c, n):
    data = b""
    while len(data) < n:
        chunk = c.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def word(c):
    w = struct.unpack(">H", recv_exact(c, 2))[0]
    log("dev %04x" % w)
    return w


def msg(flags, text=b""):
    if isinstance(text, str):
        text = text.encode("latin-1")
    return struct.pack(">HH", flags, len(text)) + text


def send(c, flags, text=b""):
    log("partner %04x %s" % (flags, text if isinstance(text, str) else text.decode("latin-1")))
    c.sendall(msg(flags, text))


# The bench's messages are made before the clock starts.
batch = b"".join(msg(0x0001 | ((i % 10) << 8), "item %d" % i) for i in range(count))
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((addr, 1228))
s.listen(1)
log("listening")
c, _ = s.accept()
c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
try:
    if word(c) != 0x8800:
        sys.exit(1)
    c.sendall(struct.pack(">H", 1))
    head = recv_exact(c, 12)
    rest = b""
    while not rest.endswith(b"\x17\x06\x00"):
        rest += recv_exact(c, 1)
    ident, uid, gid = struct.unpack(">III", head)
    log("record %d %d %d %s" % (ident, uid, gid, rest[:-3].decode("latin-1")))
    c.sendall(struct.pack(">H", 0x0080))
    action = word(c)
    if scenario == "full":
        send(c, 0x0101, "Starting")
        # One message cut in three writes.
        m = msg(0x0301, "Contacts")
        log("partner 0301 Contacts")
        for part in (m[:1], m[1:6], m[6:]):
            c.sendall(part)
            time.sleep(0.1)
        send(c, 0x0011, "Replace the old entry?")
        word(c)  # the answer
        # Two messages in one write; the second keeps the text, and one
        # cut at the 0x1F byte.
        log("partner 05c1 ")
        log("partner 0701 Memo")
        c.sendall(msg(0x05C1, "hidden") + msg(0x0701, "Memo\x1fjunk"))
        time.sleep(0.3)
        send(c, 0x000A, refresh)
    elif scenario == "hangup":
        send(c, 0x0101, "Working")
        while word(c) != 0x8400:
            pass
        send(c, 0x0006, refresh)
    elif scenario == "idle":
        # The run ends but the session stays: the device sends its next
        # action at once when Sync is pressed.
        send(c, 0x0101, "Working")
        send(c, 0x0000, "Idle now")
        word(c)
        send(c, 0x000A, refresh)
    elif scenario == "bench":
        log("partner %d messages" % count)
        dump = os.environ.get("PARTNER_DUMP")
        if dump:
            with open(dump, "wb") as f:
                f.write(batch + msg(0x000A, refresh))
        c.sendall(batch)
        send(c, 0x000A, refresh)
    # The device closes once it has the end message.
    c.settimeout(10)
    while c.recv(64):
        pass
    log("closed")
except (EOFError, ConnectionError, socket.timeout) as e:
    log("error %s" % e.__class__.__name__)
    sys.exit(1)
