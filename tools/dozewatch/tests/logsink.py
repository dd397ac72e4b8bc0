"""A syslog catcher for the tests: binds a datagram socket at argv[1] (the
/dev/log of a private mount namespace) and appends each message as a line
to argv[2].  Runs until it is killed."""
import os
import socket
import sys

path, out = sys.argv[1], sys.argv[2]
try:
    os.unlink(path)
except FileNotFoundError:
    pass
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
sock.bind(path)
os.chmod(path, 0o666)
with open(out, "ab", buffering=0) as f:
    while True:
        msg = sock.recv(65536)
        f.write(msg.rstrip(b"\0\n") + b"\n")
