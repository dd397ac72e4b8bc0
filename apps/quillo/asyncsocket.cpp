// asyncsocket.cpp - the non-blocking TCP connection and its output buffer.
#include "asyncsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <string>
#include <unistd.h>

// The receive area is refilled only below this, 256 bytes at a time, so a
// peer that floods us is held back by TCP instead of by our memory.
enum { RECV_PIECE = 256, RECV_STOP = 3070, RECV_FULL = 4093, SEND_PIECE = 512 };

// Zero and negative waits return at once. A signal ends the select early and the remaining time is
// not made up, so a wait can be shorter than asked.
void micro_sleep(long us) {
    if (us <= 0) return;
    // tv_usec has to stay below one million, hence the split: 1500000 becomes 1 s and 500000 us.
    struct timeval tv = {us / 1000000, us % 1000000};
    select(0, nullptr, nullptr, nullptr, &tv);
}

char *find_text(char *buffer, const char *text, int n) {
    size_t len = strlen(text);
    for (int i = 0; i < n; i++) {
        // The NUL is replaced before the comparison, so a search for "\n" also stops at a received
        // NUL. Bytes after a match are left as they came.
        if (buffer[i] == 0) buffer[i] = '\n';
        // The length test comes first, so memcmp never reads past the n held bytes.
        if ((size_t)(n - i) >= len && memcmp(buffer + i, text, len) == 0) return buffer + i;
    }
    return nullptr;
}

// ---- asyncbuffer

asyncbuffer::~asyncbuffer() {
    release();
}

void asyncbuffer::init(int cap) {
    release();
    data = (char *)calloc(cap + 1, 1);
    if (!data) abort();
    capacity = cap;
    length = 0;
}

void asyncbuffer::release() {
    free(data);
    data = nullptr;
    length = capacity = 0;
}

// Makes room for n more bytes, or leaves the buffer alone while length + n stays below the
// capacity. With capacity 16384 and length 16000, adding 500 gives 32768; adding 40000 exceeds
// that doubling and gives 56100. The old block is freed here, so bytes handed to append must not
// point into the same buffer, and no pointer into data may be kept across an append.
static void grow(asyncbuffer *b, int n, bool report) {
    if (b->length + n < b->capacity) return;
    int cap = b->capacity * 2;
    if (cap < b->length + n) cap = b->length + n + 100;
    if (report) printf("asyncbuffer: grow (%d,%d)\n", b->capacity, cap);
    char *data = (char *)calloc(cap + 2, 1);
    if (!data) abort();
    if (b->length) memcpy(data, b->data, b->length);
    free(b->data);
    b->data = data;
    b->capacity = cap;
}

void asyncbuffer::append(const void *bytes, int n) {
    if (n <= 0) return;
    grow(this, n, true);
    memcpy(data + length, bytes, n);
    length += n;
}

void asyncbuffer::append_text(const char *text) {
    append(text, (int)strlen(text));
}

// The formatted text, any length; a failed allocation ends the program.
static std::string vformat(const char *format, va_list ap) {
    char *text = nullptr;
    int n = vasprintf(&text, format, ap);
    // On failure the text pointer is undefined, so it can be neither read nor freed.
    if (n < 0) abort();
    std::string out(text, n);
    free(text);
    return out;
}

void asyncbuffer::append_format(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    // The size comes from the string object, so a NUL produced by the format is kept.
    append(text.data(), (int)text.size());
}

void asyncbuffer::push_byte(uint8_t b) {
    append(&b, 1);
}

// Shifting makes the byte order independent of the host: 0x1234 is stored as 0x12, 0x34.
void asyncbuffer::push_u16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    append(b, 2);
}

void asyncbuffer::push_u32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    append(b, 4);
}

void asyncbuffer::append_zeros(int n) {
    if (n <= 0) return;
    grow(this, n, false);
    memset(data + length, 0, n);
    length += n;
}

void asyncbuffer::consume(int n) {
    if (n >= length) {
        length = 0;
        return;
    }
    if (n <= 0) return;
    // Source and target overlap, which memcpy does not allow. With length 10 and n 4, bytes 4 to 9
    // move to the front; the capacity stays as it is.
    memmove(data, data + n, length - n);
    length -= n;
}

// ---- asyncsocket

asyncsocket::asyncsocket(int no_idle_check) : idle_check(no_idle_check == 0) {
    received[0] = 0;
    output.init(16384);
}

asyncsocket::~asyncsocket() {
    close_socket();
}

// Held input and unsent output are dropped, but the output buffer stays allocated, so the object
// can connect again. The host text, peer, sent_total, progress and peer_closed keep their values.
// Calling it on a closed connection does no harm.
void asyncsocket::close_socket() {
    if (sock >= 0) {
        // While connect_to is still setting up, state is 0, so a failure there closes the
        // descriptor without a shutdown.
        if (state != 0) shutdown(sock, SHUT_RDWR);
        close(sock);
        sock = -1;
    }
    state = 0;
    count = 0;
    received[0] = 0;
    output.length = 0;
}

int asyncsocket::connect_to(const char *name, int port) {
    close_socket();
    // Only the first 15 characters are kept for display; the lookup below uses the full name.
    snprintf(host, sizeof host, "%.15s", name);
    peer_closed = false;
    sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        close_socket();
        return 0;
    }
    int on = 1;
    // This has to come before connect, which would otherwise block until the peer answers.
    fcntl(sock, F_SETFL, O_NONBLOCK);
    setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);

    struct addrinfo hints = {}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // The lookup itself blocks, even though the socket does not.
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) {
        close_socket();
        return -1;
    }
    // The hints admit IPv4 only, which makes this cast valid. The first address alone is tried,
    // and it is copied before the list is freed.
    peer = *(struct sockaddr_in *)res->ai_addr;
    freeaddrinfo(res);
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    // Both the 30-second connect limit and the idle rule in read_line count from here.
    started = time(nullptr);
    if (connect(sock, (struct sockaddr *)&peer, sizeof peer) == 0) {
        state = 1;
        return 0;
    }
    if (errno == EINPROGRESS) {
        state = -1;
        return 0;
    }
    close_socket();
    return -1;
}

// poll on sock for events within us microseconds; the revents, 0 on none.
static short wait_on(int fd, short events, long us, int extra = -1, short *extra_rev = nullptr) {
    struct pollfd p[2] = {{fd, events, 0}, {extra, POLLIN, 0}};
    int n = extra > 0 ? 2 : 1;
    // Rounded up, so that a short wait does not turn into none: 250 us becomes 1 ms.
    int ms = us <= 0 ? 0 : (int)((us + 999) / 1000);
    // On a time-out or error extra_rev is left untouched, so the caller sets it to 0 beforehand.
    if (poll(p, n, ms) <= 0) return 0;
    if (extra_rev) *extra_rev = extra > 0 ? p[1].revents : 0;
    return p[0].revents;
}

int asyncsocket::take_line(char *out, int size) {
    if (state != 1) return AS_CLOSED;
    int result = AS_NOTHING;
    if (reading) {
        if (count < RECV_STOP && (wait_on(sock, POLLIN, 250) & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = recv(sock, received + count, RECV_PIECE, MSG_DONTWAIT);
            if (n > 0) {
                count += n;
                received[count] = 0;
            } else if (n == 0) {
                peer_closed = true;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                close_socket();
                return AS_ERROR;
            }
        }
        if (mode & RAW) {
            int n = count < size ? count : size;
            memcpy(out, received, n);
            memmove(received, received + n, count - n);
            count -= n;
            received[count] = 0;
            result = n;
        } else if (size > 0 && memchr(received, '\n', count)) {
            // A NUL is a byte of its line like any other: only a newline
            // ends it, so a stray NUL cannot split a reply in two.
            int i = 0, o = 0;
            while (i < count && received[i] != '\n' && received[i] != '\r' && o < size - 1)
                out[o++] = received[i++];
            bool newline = false;
            auto take = [&](char c) {
                if (i < count && received[i] == c) {
                    if (o < size - 1) out[o++] = c;
                    i++;
                    return true;
                }
                return false;
            };
            newline = take('\n');
            take('\r');
            if (!newline) take('\n');
            out[o] = 0;
            line_length = o;
            memmove(received, received + i, count - i);
            count -= i;
            received[count] = 0;
            result = AS_LINE;
        }
    }
    if (count >= RECV_FULL) return AS_FULL;
    return result;
}

int asyncsocket::send_some(const char *data, int n) {
    // MSG_NOSIGNAL turns a write to a vanished peer into an error return instead of a SIGPIPE that
    // would end the program.
    return (int)send(sock, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
}

int asyncsocket::read_line(char *out, int size, int seconds, int microseconds, int extra) {
    if (idle_check && state != 0) {
        long elapsed = time(nullptr) - started;
        if (elapsed > 50 && (sent_total + output.length) / elapsed < 50) {
            close_socket();
            printf("idle timeout\n");
            return AS_ERROR;
        }
    }
    if (state == 0 && count == 0) return AS_CLOSED;
    int result = AS_NOTHING;
    if (state != -1 || count != 0) {
        result = take_line(out, size);
        if (output.length > 128) microseconds *= 20;
        if (output.length > 0) micro_sleep(microseconds);
        if (result == AS_NOTHING && state == 1) {
            long us = (long)seconds * 1000000 + microseconds;
            short extra_rev = 0;
            short ev = wait_on(sock, POLLIN | (output.length ? POLLOUT : 0), us, extra, &extra_rev);
            if (ev || extra_rev) {
                if (output.length) {
                    int offer = output.length < SEND_PIECE ? output.length : SEND_PIECE;
                    int n = send_some(output.data, offer);
                    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                        printf("write error\n");
                        close_socket();
                        return AS_ERROR;
                    }
                    if (n > 0) {
                        sent_total += n;
                        output.consume(n);
                    }
                    micro_sleep(delay);
                    if (n < offer) {
                        delay += 100;
                        micro_sleep(delay);
                    }
                } else {
                    if (send(sock, "", 0, MSG_NOSIGNAL) < 0) {
                        printf("output sense error\n");
                        close_socket();
                        return AS_ERROR;
                    }
                    result = take_line(out, size);
                    // Part of a line is progress, not an error; a peer that
                    // has gone leaves nothing more to wait for.
                    if (result == AS_NOTHING && peer_closed) {
                        close_socket();
                        result = AS_ERROR;
                    }
                }
            }
            if (state == 1 && (wait_on(sock, POLLPRI, 0) & POLLPRI)) return AS_EXCEPTION;
            if (extra > 0) {
                struct pollfd p = {extra, POLLPRI, 0};
                if (poll(&p, 1, 0) > 0 && (p.revents & POLLPRI)) return AS_EXCEPTION;
            }
        }
        if (state != -1) return result;
    }
    // The connect is under way: writable means done, and its outcome shows
    // at the first receive.
    long us = (long)seconds * 1000000 + microseconds;
    if (wait_on(sock, POLLOUT, us) & (POLLOUT | POLLERR | POLLHUP)) {
        state = 1;
        return AS_NOTHING;
    }
    if (time(nullptr) - started > 30) {
        close_socket();
        return AS_CONNECT_TIMEOUT;
    }
    return result;
}

void asyncsocket::send_text(const char *text, int now) {
    if (delay > 9999) delay = 9999;
    if (state == 0 || !text || !*text) return;
    output.append_text(text);
    if (now <= 0 || state == -1) return;
    int n = send_some(output.data, output.length);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            micro_sleep(delay);
            chunk = (int)(chunk / 1.2);
            delay += 100;
        } else {
            close_socket();
        }
        return;
    }
    output.consume(n);
    sent_total += n;
    if (output.length > 0) micro_sleep(delay);
}

void asyncsocket::send_format(int now, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    // Passed on as a C string, so the text ends at its first NUL.
    send_text(text.c_str(), now);
}

int asyncsocket::read_quick(char *out, int size) {
    if (delay > 9999) delay = 9999;
    // With more than 128 bytes queued read_line multiplies this delay by 20, up to about 0.2 s.
    // The extra of 0 means no second descriptor.
    return read_line(out, size, 0, delay, 0);
}

// Looks at the socket alone: a line already held in received does not make it readable.
int asyncsocket::wait_readable(int seconds) {
    if (sock < 0) return -1;
    fd_set r;
    FD_ZERO(&r);
    FD_SET(sock, &r);
    struct timeval tv = {seconds, 100};
    return select(sock + 1, &r, nullptr, nullptr, &tv);
}

void asyncsocket::send_queued(const void *data, int length) {
    if (chunk < 32) chunk = 32;
    if (delay > 9999) delay = 9999;
    if (state == 0) return;
    output.append(data, length);
    if (output.length == 0) return;
    int n = output.length < chunk ? output.length : chunk;
    if (chunk < 512) micro_sleep(delay);
    int sent = send_some(output.data, n < 1 ? 1 : n);
    if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            micro_sleep(delay);
            if (chunk > 64) chunk = (int)(chunk / 1.2);
            delay *= 2;
        } else {
            close_socket();
        }
        return;
    }
    output.consume(sent);
    sent_total += sent;
    if (sent > 0 && chunk < 4096) chunk = (int)(chunk * 1.2);
    if (output.length > 0) micro_sleep(delay);
}

// The object owns fd from here on and closes it in close_socket. The previous connection is closed
// first, so fd must not be the descriptor already held.
void asyncsocket::take_over(int fd, const char *text) {
    close_socket();
    sock = fd;
    fcntl(sock, F_SETFL, O_NONBLOCK);
    fcntl(sock, F_SETFD, FD_CLOEXEC);
    socklen_t len = sizeof peer;
    if (getpeername(fd, (struct sockaddr *)&peer, &len) < 0) memset(&peer, 0, sizeof peer);
    if (text) {
        snprintf(host, sizeof host, "%s", text);
    } else {
        uint32_t a = ntohl(peer.sin_addr.s_addr);
        snprintf(host, sizeof host, "%i.%i.%i.%i", int(a >> 24), int(a >> 16 & 255),
                 int(a >> 8 & 255), int(a & 255));
    }
    accepted = 1;
    state = 1;
    started = time(nullptr);
    sent_total = 0;
    peer_closed = false;
}

int asyncsocket::accept_wait(int listener) {
    struct pollfd p = {listener, POLLIN, 0};
    int fd = -1;
    // accept is called only after poll reports a connection, so a blocking listener does not
    // normally hold the caller up.
    if (poll(&p, 1, 0) > 0) fd = accept(listener, nullptr, nullptr);
    if (fd >= 1 && fd <= 254) {
        take_over(fd, nullptr);
    } else {
        if (fd >= 0) close(fd);
        state = 0;
        sleep(1);
    }
    return fd;
}

int asyncsocket::accept_local(int listener) {
    int fd;
    for (;;) {
        fd = accept(listener, nullptr, nullptr);
        if (fd >= 1 && fd <= 254) break;
        if (fd >= 0) close(fd);
        // The 90 ms pause keeps a failing accept from spinning.
        micro_sleep(90000);
    }
    take_over(fd, "127.0.0.1");
    return fd;
}

// A descriptor outside the range is not closed here and stays with the caller.
void asyncsocket::adopt(int fd) {
    if (fd >= 1 && fd <= 254)
        take_over(fd, nullptr);
    else
        state = 0;
}

unsigned asyncsocket::connection_id() const {
    // The low 16 bits of the process id sit above 12 bits of the descriptor: process 0x1234 with
    // descriptor 5 gives 0x1234005. A closed socket, -1, shows as 0xfff in the low bits.
    return ((unsigned)getpid() & 0xffff) << 12 | ((unsigned)sock & 0xfff);
}
