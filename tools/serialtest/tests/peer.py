"""The far end of the serial line for the tests, on standard input and
output (socat joins them to the pseudo-terminal).

  double  answers each byte twice (echo and answer), as the send-receive
          test wants; after '/' it types ESC every 50 ms until one comes
          back, and then one more: the echo test ends on an ESC that
          follows an echoed byte
  once    returns the first byte once, like a loop-back plug, and hangs up
"""
import os
import select
import sys

mode = sys.argv[1]
typing = False
while True:
    if typing:
        os.write(1, b"\x1b")
        ready, _, _ = select.select([0], [], [], 0.05)
        if not ready:
            continue
    b = os.read(0, 1)
    if not b:
        break
    if mode == "once":
        os.write(1, b)
        break
    elif typing:
        if b == b"\x1b":
            os.write(1, b"\x1b")
            typing = False
    else:
        os.write(1, b + b)
        if b == b"/":
            typing = True
