#!/usr/bin/python3
"""A Hayes modem on standard input and output (socat joins it to a pty)
for running chat scripts: answers AT commands, dials, then plays a login
prompt. Everything it receives goes to LOG, one line per command.

Usage: fake_modem.py MODE LOG
Modes: ok (OK, CONNECT, "login:" and "Password:"), busy, nocarrier (the
dial fails so), error (every command gets ERROR), silent (no answer)."""
import os
import sys

mode, log = sys.argv[1], open(sys.argv[2], "a", buffering=1)
fd_in, fd_out = sys.stdin.fileno(), sys.stdout.fileno()


def say(text):
    os.write(fd_out, text.encode())


def lines():
    buf = b""
    while True:
        data = os.read(fd_in, 256)
        if not data:
            return
        buf += data
        while b"\r" in buf:
            line, buf = buf.split(b"\r", 1)
            yield line.decode("latin-1")


state = "command"
for line in lines():
    log.write("%s %r\n" % (state, line))
    if mode == "silent":
        continue
    if state == "command":
        if mode == "error":
            say("\r\nERROR\r\n")
        elif line.upper().startswith("ATD"):
            if mode == "busy":
                say("\r\nBUSY\r\n")
            elif mode == "nocarrier":
                say("\r\nNO CARRIER\r\n")
            else:
                say("\r\nCONNECT 115200\r\n")
                say("\r\nlogin: ")
                state = "user"
        elif line.upper().startswith("AT"):
            say("\r\nOK\r\n")
    elif state == "user":
        say("\r\nPassword: ")
        state = "password"
    elif state == "password":
        say("\r\nwelcome\r\n")
        state = "online"
