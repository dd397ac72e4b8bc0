"""An OBEX peer on a raw TCP socket, without any OBEX library, for the beam
tests. It speaks to the beam programs' loopback link on 127.0.0.1.

  obex_peer.py capture PORT [refuse|refuse_connect|deaf|mute]
                                 serve one connection as a receiver would;
                                 print every request packet and its headers
                                 (with "refuse" the PUT gets Forbidden, with
                                 "refuse_connect" the CONNECT); "deaf"
                                 answers the CONNECT and, ahead, 8,000 PUT
                                 packets with Continue, then reads nothing
                                 more; "mute" reads on but answers nothing
                                 more: both keep the link and print "closed
                                 after N s", counted from the CONNECT's
                                 answer, once the sender ends it (60 s at
                                 most)
  obex_peer.py push PORT CASE    send CASE to a receiver; print each
                                 response code ("rsp 0xa0")
  obex_peer.py raw PORT [--connect] HEX
                                 send the bytes HEX as they stand (after a
                                 CONNECT with --connect); print the
                                 response, or "closed" when the receiver
                                 ends the link instead
  obex_peer.py idle PORT CASE    CONNECT (and with CASE mid_put the first
                                 packet of a PUT), then say nothing; print
                                 "closed after N s" once the receiver ends
                                 the link
  obex_peer.py trickle PORT      CONNECT, then send a PUT packet one byte
                                 every 8 s; print "closed after N s",
                                 counted from its first byte, once the
                                 receiver ends the link ("still open
                                 after N s" once 60 s have gone)
  obex_peer.py steady PORT       CONNECT, then a PUT of three packets
                                 and a DISCONNECT as one stream of 100
                                 bytes every 0.5 s (12 s in all, packets
                                 beginning and ending inside a piece);
                                 print each response code ("rsp 0xa0")
                                 after the CONNECT's; the body is
                                 "line NNN\n" for NNN 000 to 254
  obex_peer.py flood PORT        send CONNECT requests for 5 s and read no
                                 answer, print "flooded N bytes", then keep
                                 the link without reading; print "closed
                                 after N s" once the receiver ends it (60 s
                                 at most)

CASEs: plain, noname, nobody, dotdot, updir, type_nonul, huge_length,
drop_mid_body, two_puts, end_of_body, pause (CONNECT, then waits for a
line on standard input before the PUT), big_packet (one PUT packet of
5,000 bytes), huge_packet (60 KB), long_name (511 characters), nul_name
("nulmid" U+0000 ".vcf"), name=NAME (plain, under that name).
"""
import select
import socket
import struct
import sys
import time


def header(hid, value):
    kind = hid & 0xC0
    if kind in (0x00, 0x40):
        return struct.pack(">BH", hid, 3 + len(value)) + value
    if kind == 0xC0:
        return struct.pack(">BI", hid, value)
    return struct.pack(">BB", hid, value)


def name(text):
    return header(0x01, text.encode("utf-16-be") + b"\0\0")


def packet(op, payload):
    return struct.pack(">BH", op, 3 + len(payload)) + payload


def recv_packet(sock):
    head = b""
    while len(head) < 3:
        chunk = sock.recv(3 - len(head))
        if not chunk:
            return None
        head += chunk
    size = struct.unpack(">H", head[1:3])[0]
    body = b""
    while len(body) < size - 3:
        chunk = sock.recv(size - 3 - len(body))
        if not chunk:
            return None
        body += chunk
    return head + body


def parse_headers(data):
    out = []
    i = 0
    while i < len(data):
        hid = data[i]
        kind = hid & 0xC0
        if kind in (0x00, 0x40):
            size = struct.unpack(">H", data[i + 1:i + 3])[0]
            out.append((hid, data[i + 3:i + size]))
            i += size
        elif kind == 0xC0:
            out.append((hid, data[i + 1:i + 5]))
            i += 5
        else:
            out.append((hid, data[i + 1:i + 2]))
            i += 2
    return out


def held_until_closed(sock, read):
    """Keeps the link, reading what comes when read is true, until the
    other side ends it; prints how long that took."""
    start = time.monotonic()
    # the end of the link, without reading what it holds
    ends = select.POLLRDHUP | select.POLLHUP | select.POLLERR
    watch = select.poll()
    watch.register(sock, ends | (select.POLLIN if read else 0))
    while time.monotonic() - start < 60:
        events = watch.poll(100)
        if any(ev & ends for _, ev in events):
            break
        if events and read and not sock.recv(65536):
            break
    else:
        print("still open after 60 s", flush=True)
        return
    print("closed after %d s" % round(time.monotonic() - start), flush=True)


def capture(port, refuse):
    """refuse: "", "refuse", "refuse_connect", "deaf" or "mute"."""
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if refuse == "deaf":
        # a small window, so that what the sender writes backs up soon
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    srv.bind(("127.0.0.1", port))
    srv.listen(1)
    print("listening", flush=True)
    sock, _ = srv.accept()
    while True:
        p = recv_packet(sock)
        if p is None:
            print("closed")
            return
        op = p[0]
        if op == 0x80:
            print("CONNECT version=%#x flags=%#x mtu=%d" % ((p[3], p[4]) + struct.unpack(">H", p[5:7])))
            rsp = 0xC3 if refuse == "refuse_connect" else 0xA0
            sock.sendall(packet(rsp, bytes([0x10, 0x00]) + struct.pack(">H", 0x2000)))
            if refuse == "deaf":
                # the answers to the PUT's packets ahead of them, so that the
                # sender goes on writing until what it writes backs up
                sock.sendall(packet(0x90, b"") * 8000)
            if refuse in ("deaf", "mute"):
                held_until_closed(sock, refuse == "mute")
                return
            continue
        if op in (0x02, 0x82):
            print("PUT final=%d size=%d" % (op >> 7, len(p)))
            for hid, value in parse_headers(p[3:]):
                print("  %#04x %s" % (hid, value.hex()))
            if refuse == "refuse":
                sock.sendall(packet(0xC3, b""))
            else:
                sock.sendall(packet(0xA0 if op == 0x82 else 0x90, b""))
            continue
        if op == 0x81:
            print("DISCONNECT")
            sock.sendall(packet(0xA0, b""))
            continue
        print("other %#x" % op)
        sock.sendall(packet(0xD1, b""))


def push(port, case):
    sock = socket.create_connection(("127.0.0.1", port))

    def ask(op, payload=b""):
        sock.sendall(packet(op, payload))
        r = recv_packet(sock)
        print("rsp %s" % ("closed" if r is None else "%#x" % r[0]), flush=True)
        return r

    r = ask(0x80, bytes([0x10, 0x00]) + struct.pack(">H", 0x400))
    mtu = struct.unpack(">H", r[5:7])[0]
    body = b"BEGIN:VCARD\r\nFN:Test\r\nEND:VCARD\r\n"
    length = header(0xC3, len(body))
    if case == "pause":
        sys.stdin.readline()
        case = "plain"
    if case == "plain":
        ask(0x82, name("card.vcf") + length + header(0x49, body))
    elif case == "end_of_body":
        ask(0x82, name("card.vcf") + length + header(0x48, body) + header(0x49, b""))
    elif case == "noname":
        ask(0x82, length + header(0x49, body))
    elif case == "nobody":
        ask(0x82, name("empty.vcf") + header(0xC3, 0))
    elif case == "dotdot":
        ask(0x82, name("..") + length + header(0x49, body))
    elif case == "updir":
        ask(0x82, name("../x") + length + header(0x49, body))
    elif case == "type_nonul":
        ask(0x82, name("t.vcf") + header(0x42, b"text/x-vcard") + length + header(0x49, body))
    elif case == "huge_length":
        ask(0x82, name("huge.vcf") + header(0xC3, 0xFFFFFFF0) + header(0x49, body))
    elif case == "two_puts":
        ask(0x82, name("first.txt") + length + header(0x49, b"one"))
        ask(0x82, name("second.vcf") + length + header(0x49, body))
    elif case == "drop_mid_body":
        part = b"x" * min(200, mtu - 40)
        ask(0x02, name("cut.vcf") + header(0xC3, 100000) + header(0x48, part))
        # half a packet, then the link goes
        sock.sendall(packet(0x02, header(0x48, part))[:50])
        sock.close()
        print("dropped")
        return
    elif case == "big_packet":
        ask(0x82, name("big.vcf") + header(0x49, b"b" * (5000 - 3 - 18 - 3)))
    elif case == "huge_packet":
        ask(0x82, name("huge.vcf") + header(0x49, b"h" * 60000))
    elif case == "long_name":
        ask(0x82, name("n" * 507 + ".vcf") + length + header(0x49, body))
    elif case.startswith("name="):
        ask(0x82, name(case[5:]) + length + header(0x49, body))
    elif case == "nul_name":
        ask(0x82, name("nulmid\0.vcf") + length + header(0x49, body))
    else:
        raise SystemExit("unknown case " + case)
    ask(0x81)
    sock.close()


def connect_request():
    return packet(0x80, bytes([0x10, 0x00]) + struct.pack(">H", 0x400))


def raw(port, args):
    sock = socket.create_connection(("127.0.0.1", port))
    if args[0] == "--connect":
        sock.sendall(connect_request())
        r = recv_packet(sock)
        print("rsp %s" % ("closed" if r is None else "%#x" % r[0]), flush=True)
        args = args[1:]
    try:
        sock.sendall(bytes.fromhex(args[0]))
        r = recv_packet(sock)
    except OSError:
        r = None
    print("rsp %s" % ("closed" if r is None else "%#x" % r[0]), flush=True)
    sock.close()


def idle(port, case):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(connect_request())
    r = recv_packet(sock)
    print("rsp %#x" % r[0], flush=True)
    if case == "mid_put":
        sock.sendall(packet(0x02, name("stall.vcf") + header(0xC3, 9000) + header(0x48, b"s" * 500)))
        r = recv_packet(sock)
        print("rsp %#x" % r[0], flush=True)
    start = time.monotonic()
    while sock.recv(4096):
        pass
    print("closed after %d s" % round(time.monotonic() - start), flush=True)


def trickle(port):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(connect_request())
    r = recv_packet(sock)
    print("rsp %#x" % r[0], flush=True)
    data = packet(0x82, name("trickle.vcf") + header(0x49, b"t" * 900))
    start = time.monotonic()
    for byte in data:
        if time.monotonic() - start > 60:
            break
        try:
            sock.send(bytes([byte]))
            # the end of the link, while waiting for the next byte's turn
            ready, _, _ = select.select([sock], [], [], 8)
            if ready and not sock.recv(4096):
                break
        except OSError:
            break
    else:
        print("sent whole after %d s" % round(time.monotonic() - start), flush=True)
        return
    elapsed = time.monotonic() - start
    print("%s after %d s" % ("still open" if elapsed > 60 else "closed", round(elapsed)), flush=True)


def steady(port):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.sendall(connect_request())
    print("rsp %#x" % recv_packet(sock)[0], flush=True)
    body = b"".join(b"line %03d\n" % i for i in range(255))
    third = len(body) // 3 + 1
    parts = [body[i:i + third] for i in range(0, len(body), third)]
    stream = packet(0x02, name("steady.txt") + header(0xC3, len(body)) + header(0x48, parts[0]))
    stream += packet(0x02, header(0x48, parts[1]))
    stream += packet(0x82, header(0x49, parts[2]))
    stream += packet(0x81, b"")
    for i in range(0, len(stream), 100):
        sock.sendall(stream[i:i + 100])
        time.sleep(0.5)
    for _ in range(4):
        r = recv_packet(sock)
        print("rsp %s" % ("closed" if r is None else "%#x" % r[0]), flush=True)


def flood(port):
    sock = socket.socket()
    # a small window of our own, so that the receiver's answers back up soon
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.connect(("127.0.0.1", port))
    sock.setblocking(False)
    burst = connect_request() * 64
    pending = b""
    sent = 0
    end = time.monotonic() + 5
    while time.monotonic() < end:
        pending = pending or burst
        try:
            n = sock.send(pending)
        except BlockingIOError:
            time.sleep(0.01)
            continue
        pending = pending[n:]
        sent += n
    print("flooded %d bytes" % sent, flush=True)
    held_until_closed(sock, False)


if __name__ == "__main__":
    if sys.argv[1] == "capture":
        capture(int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else "")
    elif sys.argv[1] == "raw":
        raw(int(sys.argv[2]), sys.argv[3:])
    elif sys.argv[1] == "idle":
        idle(int(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "trickle":
        trickle(int(sys.argv[2]))
    elif sys.argv[1] == "steady":
        steady(int(sys.argv[2]))
    elif sys.argv[1] == "flood":
        flood(int(sys.argv[2]))
    else:
        push(int(sys.argv[2]), sys.argv[3])
