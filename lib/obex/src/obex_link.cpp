// obex_link.cpp - IrDA or the tests' loopback socket under OpenOBEX.
#include <orglib/obex_link.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int listen_fd = -1; // one server instance per process
int link_fd = -1;   // the loopback connection; OpenOBEX never closes it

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
    long v = strtol(s, &end, 10);
    if (*end || v < 1 || v > 65535) return 0;
    return (int)v;
}

obex_t *obex_link_init(obex_event_t handler) {
    int transport = obex_link_loopback_port() ? OBEX_TRANS_FD : OBEX_TRANS_IRDA;
    return OBEX_Init(transport, handler, OBEX_FL_CLOEXEC);
}

int obex_link_connect(obex_t *handle) {
    int port = obex_link_loopback_port();
    if (!port) {
        if (IrOBEX_TransportConnect(handle, "OBEX") < 0) {
            if (errno == 0) errno = EAFNOSUPPORT;
            return -1;
        }
        return 0;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = loopback_address(port);
    if (connect(fd, (sockaddr *)&a, sizeof a) < 0 || FdOBEX_TransportSetup(handle, fd, fd, 0) < 0) {
        int e = errno ? errno : EIO;
        close(fd);
        errno = e;
        return -1;
    }
    link_fd = fd;
    return 0;
}

int obex_link_listen(obex_t *handle) {
    int port = obex_link_loopback_port();
    if (!port) {
        errno = 0;
        if (IrOBEX_ServerRegister(handle, "OBEX") < 0) {
            if (errno == 0) errno = EAFNOSUPPORT;
            return -1;
        }
        return 0;
    }
    if (listen_fd >= 0) return 0;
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

int obex_link_accept(obex_t *handle, int timeout_ms) {
    if (!obex_link_loopback_port()) return 1;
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
    if (FdOBEX_TransportSetup(handle, fd, fd, 0) < 0) {
        close(fd);
        errno = EIO;
        return -1;
    }
    link_fd = fd;
    return 1;
}

int obex_link_handle_input(obex_t *handle, int timeout_s) {
    if (link_fd >= 0 && obex_link_loopback_port()) {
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
}

void obex_link_cleanup(obex_t *handle) {
    if (handle) OBEX_Cleanup(handle);
    if (link_fd >= 0) close(link_fd);
    link_fd = -1;
    if (listen_fd >= 0) close(listen_fd);
    listen_fd = -1;
}

int obex_unicode_name(const char *name, uint8_t *out, size_t size) {
    size_t n = strlen(name);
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
        if (data[i] == 0 && data[i + 1] == 0) break;
        s += (char)data[i + 1];
    }
    return s;
}
