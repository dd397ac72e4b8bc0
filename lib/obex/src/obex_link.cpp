// obex_link.cpp - IrDA or the tests' loopback socket under OpenOBEX.
#include <orglib/obex_link.h>
#include <orglib/clock.h>
#include <orglib/obex_packet.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

int listen_fd = -1; // one server instance per process
int link_fd = -1;   // the connection; OpenOBEX never closes it
bool serving;       // link_fd is the server's, read here (custom transport)
long long last_byte_ms; // when a byte last went either way on the server's link
long long packet_start_ms; // when the first byte of the packet in rx came
int link_error;         // why the server's link failed in a write, or 0

// The server's packet size: what it offers and the most it takes.
const uint16_t SERVER_MTU = OBEX_DEFAULT_MTU;

// Room for the server's answers that the peer has not taken: a few
// packets. With the kernel's own (megabytes) a peer that floods requests
// and reads nothing keeps the writes going for many seconds after it
// stopped; with this little they wait, and the idle limit ends the link.
const int SERVER_SEND_ROOM = 4 * SERVER_MTU;

// What the peer sent and the library has not had yet: at most one packet
// and the start of the next.
uint8_t rx[2 * SERVER_MTU];
size_t rx_len;

// The library instance whose listening socket listen_fd is (the IrDA
// service's), dropped with it.
obex_t *lent_listener;

// How long the server's link may still wait for a byte either way.
int idle_left_ms() {
    long long left = last_byte_ms + OBEX_LINK_IDLE_S * 1000LL - monotonic_ms();
    return left < 0 ? 0 : (int)left;
}

// How long the server may still wait for the peer's next bytes: no longer
// than the link may stay idle, nor, once a packet has begun, than that
// packet has left to come whole. A peer that sends a byte now and then is
// never idle, but its packet is late.
int read_left_ms() {
    int left = idle_left_ms();
    if (rx_len == 0) return left;
    long long packet_left = packet_start_ms + OBEX_LINK_IDLE_S * 1000LL - monotonic_ms();
    return (int)std::max(0LL, std::min((long long)left, packet_left));
}

sockaddr_in loopback_address(int port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

int obex_link_loopback_port() {
    const char *s = getenv("BEAM_LOOPBACK_PORT");
    if (!s || !*s) return 0;
    char *end;
    // strtol clamps an overflowing number to a limit of long, which the range test turns down, and
    // *end catches trailing text: "4000" gives 4000, "4000x" and "65536" give 0.
    long v = strtol(s, &end, 10);
    if (*end || v < 1 || v > 65535) return 0;
    return (int)v;
}

// The port is read from the environment again on later calls, so the variable must not change
// while the instance lives, or those calls would take the other transport's branch.
obex_t *obex_link_init(obex_event_t handler) {
    int transport = obex_link_loopback_port() ? OBEX_TRANS_FD : OBEX_TRANS_IRDA;
    return OBEX_Init(transport, handler, OBEX_FL_CLOEXEC);
}

namespace {

int server_connect(obex_t *, void *) {
    return -1; // a server does not dial out
}

int server_nothing(obex_t *, void *) {
    return 0; // the link is opened and closed here, not by the library
}

// Writes without blocking and waits for room no longer than the link may
// stay idle, nor than OBEX_LINK_IDLE_S from the answer's start: a peer that
// reads nothing fails the write instead of holding the server, and so does
// one whose link takes a byte now and then, which is never idle. The
// failure stays with the link for server_input to report.
int server_write(obex_t *, void *, uint8_t *buf, int len) {
    long long give_up_ms = monotonic_ms() + OBEX_LINK_IDLE_S * 1000LL;
    for (int done = 0; done < len;) {
        ssize_t n = send(link_fd, buf + done, (size_t)(len - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += (int)n;
            last_byte_ms = monotonic_ms();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p = {link_fd, POLLOUT, 0};
            long long whole_left = std::max(0LL, give_up_ms - monotonic_ms());
            int left = (int)std::min((long long)idle_left_ms(), whole_left);
            int r = left > 0 ? poll(&p, 1, left) : 0;
            if (r > 0 || (r < 0 && errno == EINTR)) continue;
            if (r == 0) errno = ETIMEDOUT;
        }
        link_error = n == 0 ? EPIPE : errno;
        return -1;
    }
    return len;
}

// A malformed packet: Bad Request, then the link ends. The rest of what
// the peer sends is read away for a moment first, so that the close does
// not reset the link before the answer has been read.
void refuse_link() {
    server_write(nullptr, nullptr, (uint8_t *)OBEX_BAD_REQUEST_PACKET,
                 sizeof OBEX_BAD_REQUEST_PACKET);
    shutdown(link_fd, SHUT_WR);
    uint8_t scrap[4096];
    for (int i = 0; i < 10; i++) {
        pollfd p = {link_fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0 || recv(link_fd, scrap, sizeof scrap, MSG_DONTWAIT) <= 0) break;
    }
    rx_len = 0;
}

// OBEX_HandleInput of the server: reads what came and feeds the library
// the first whole packet once it has passed the checks. One packet per
// call: the library's buffer holds one, and it parses what it was fed
// only after this returns.
int server_input(obex_t *handle, void *, int timeout_s) {
    if (link_fd < 0 || link_error) {
        errno = link_fd < 0 ? ENOTCONN : link_error;
        return -1;
    }
    long size = obex_packet_check(rx, rx_len, SERVER_MTU);
    if (size == 0) {
        int left = read_left_ms();
        if (left == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd p = {link_fd, POLLIN, 0};
        int r = poll(&p, 1, std::min(timeout_s * 1000, left));
        if (r <= 0) return r < 0 && errno != EINTR ? -1 : 0;
        ssize_t n = recv(link_fd, rx + rx_len, sizeof rx - rx_len, 0);
        if (n < 0) return errno == EINTR ? 0 : -1;
        if (n == 0) {
            errno = ECONNRESET;
            return -1;
        }
        last_byte_ms = monotonic_ms();
        bool begun = rx_len > 0;
        rx_len += (size_t)n;
        size = obex_packet_check(rx, rx_len, SERVER_MTU);
        // the packet at rx's head began with this read unless an earlier
        // one is still not whole (bytes after a whole one came with it)
        if (!begun || size != 0) packet_start_ms = last_byte_ms;
    }
    if (size < 0) {
        refuse_link();
        errno = EPROTO;
        return -1;
    }
    if (size > 0) {
        OBEX_CustomDataFeed(handle, rx, (int)size);
        rx_len -= (size_t)size;
        memmove(rx, rx + size, rx_len);
    }
    return 1;
}

} // namespace

obex_t *obex_link_server_init(obex_event_t handler) {
    obex_t *handle = OBEX_Init(OBEX_TRANS_CUSTOM, handler, OBEX_FL_CLOEXEC);
    if (!handle) return nullptr;
    obex_ctrans_t t = {};
    t.connect = server_connect;
    t.disconnect = server_nothing;
    t.listen = server_nothing;
    t.write = server_write;
    t.handleinput = server_input;
    if (OBEX_RegisterCTransport(handle, &t) < 0 ||
        OBEX_SetTransportMTU(handle, SERVER_MTU, SERVER_MTU) < 0) {
        OBEX_Cleanup(handle);
        return nullptr;
    }
    serving = true;
    return handle;
}

namespace {

// The library reads and writes a client's link itself, blocking: each of
// its reads and writes (and the loopback connect) gives up after the idle
// limit when the peer takes or sends nothing. A failed write is a broken
// link to the library; a read that timed out is only no input.
int bound_client_link(int fd) {
    timeval limit = {OBEX_LINK_IDLE_S, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) < 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) < 0)
        return -1;
    return 0;
}

} // namespace

int obex_link_connect(obex_t *handle) {
    int port = obex_link_loopback_port();
    if (!port) {
        if (IrOBEX_TransportConnect(handle, "OBEX") < 0) {
            if (errno == 0) errno = EAFNOSUPPORT;
            return -1;
        }
        if (bound_client_link(OBEX_GetFD(handle)) < 0) {
            int e = errno;
            OBEX_TransportDisconnect(handle);
            errno = e;
            return -1;
        }
        return 0;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = loopback_address(port);
    if (bound_client_link(fd) < 0 || connect(fd, (sockaddr *)&a, sizeof a) < 0 ||
        FdOBEX_TransportSetup(handle, fd, fd, 0) < 0) {
        int e = errno ? errno : EIO;
        close(fd);
        errno = e;
        return -1;
    }
    link_fd = fd;
    return 0;
}

namespace {

void ignore_event(obex_t *, obex_object_t *, int, int, int, int) {}

// The IrDA service "OBEX" as the library offers it (its socket, service
// name and hint bits); only the listening socket is taken from it.
int listen_irda() {
    obex_t *ir = OBEX_Init(OBEX_TRANS_IRDA, ignore_event, OBEX_FL_CLOEXEC);
    if (!ir) return -1;
    errno = 0;
    if (IrOBEX_ServerRegister(ir, "OBEX") < 0 || obex_link_listen_on(ir) < 0) {
        int e = errno ? errno : EAFNOSUPPORT;
        OBEX_Cleanup(ir);
        errno = e;
        return -1;
    }
    return 0;
}

} // namespace

int obex_link_listen(obex_t *) {
    if (listen_fd >= 0) return 0;
    int port = obex_link_loopback_port();
    if (!port) return listen_irda();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback_address(port);
    if (bind(fd, (sockaddr *)&a, sizeof a) < 0 || listen(fd, 1) < 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    listen_fd = fd;
    return 0;
}

int obex_link_listen_on(obex_t *registered) {
    if (listen_fd >= 0) {
        errno = EBUSY; // the one taken before would be lost
        return -1;
    }
    int fd = OBEX_GetFD(registered);
    int listening = 0;
    socklen_t size = sizeof listening;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) < 0 || !listening) {
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    listen_fd = fd;
    lent_listener = registered;
    return 0;
}

int obex_link_accept(obex_t *handle, int timeout_ms) {
    if (listen_fd < 0) {
        errno = EBADF;
        return -1;
    }
    pollfd p = {listen_fd, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return errno == EINTR || errno == ECONNABORTED ? 0 : -1;
    if (obex_link_serve_fd(handle, fd) < 0) {
        close(fd);
        return -1;
    }
    return 1;
}

int obex_link_serve_fd(obex_t *handle, int fd) {
    // the library answers requests only once it is a server
    if (OBEX_ServerRegister(handle, nullptr, 0) < 0) {
        errno = EIO;
        return -1;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &SERVER_SEND_ROOM, sizeof SERVER_SEND_ROOM);
    link_fd = fd;
    rx_len = 0;
    last_byte_ms = monotonic_ms();
    link_error = 0;
    return 0;
}

int obex_link_handle_input(obex_t *handle, int timeout_s) {
    if (link_fd >= 0 && !serving && obex_link_loopback_port()) {
        // a look without waiting: the library does its own writing and
        // waiting below, and only its reading misses the end
        pollfd p = {link_fd, POLLIN, 0};
        char c;
        if (poll(&p, 1, 0) > 0 && ((p.revents & (POLLERR | POLLHUP)) ||
                                   recv(link_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)) {
            errno = ECONNRESET;
            return -1;
        }
    }
    return OBEX_HandleInput(handle, timeout_s);
}

void obex_link_disconnect(obex_t *handle) {
    OBEX_TransportDisconnect(handle);
    if (link_fd >= 0) close(link_fd);
    link_fd = -1;
    rx_len = 0;
}

void obex_link_cleanup(obex_t *handle) {
    if (handle) OBEX_Cleanup(handle);
    if (link_fd >= 0) close(link_fd);
    link_fd = -1;
    if (lent_listener)
        OBEX_Cleanup(lent_listener); // its socket is listen_fd
    else if (listen_fd >= 0)
        close(listen_fd);
    lent_listener = nullptr;
    listen_fd = -1;
}

int obex_unicode_name(const char *name, uint8_t *out, size_t size) {
    size_t n = strlen(name);
    // Checked before anything is written: "ab" needs 6 bytes (00 61 00 62 00 00), so a size of 5
    // gives -1 and leaves out untouched.
    if (2 * n + 2 > size) return -1;
    for (size_t i = 0; i < n; i++) {
        out[2 * i] = 0;
        out[2 * i + 1] = (uint8_t)name[i];
    }
    out[2 * n] = out[2 * n + 1] = 0;
    return (int)(2 * n + 2);
}

std::string obex_unicode_text(const uint8_t *data, size_t len) {
    std::string s;
    for (size_t i = 0; i + 1 < len; i += 2) {
        if (data[i + 1] == 0) break; // a zero byte ends 8-bit text
        s += (char)data[i + 1];
    }
    return s;
}
