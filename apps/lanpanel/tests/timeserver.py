# A small RFC 868 time server for the namespace tests: answers each TCP
# connection with one fixed time (1000000000 s after 1970, as seconds since
# 1900, big-endian 32 bit) and ends after a bounded number of connections or
# when nobody has come for a while.
import socket
import struct
import sys

FIXED = 1000000000 + 2208988800

def main():
    host, port = sys.argv[1], int(sys.argv[2])
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((host, port))
    s.listen(8)
    s.settimeout(120)
    print("listening", flush=True)
    for _ in range(50):
        try:
            c, _ = s.accept()
        except socket.timeout:
            break
        with c:
            c.sendall(struct.pack("!I", FIXED))

main()
