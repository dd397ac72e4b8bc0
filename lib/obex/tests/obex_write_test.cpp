// obex_write_test.cpp - a server's answer over a link that takes a byte
// now and then: it goes whole within the idle limit of its start, or the
// link is over.
//
// No socket here takes a small write in pieces (the kernel queues a few
// bytes whole or not at all), so this program stands in for a link whose
// flow control lets one byte through per turn, as a peer granting IrDA
// credits slowly would: send() on the slow descriptor moves at most one
// byte per turn, and poll() for room on it waits for the next turn.
#include <orglib/obex_link.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

int slow_fd = -1;
long long turn_ms;     // how long one byte waits for its turn
long long next_byte_ms; // when the next byte may go

long long now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

void sleep_ms(long long ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000};
    while (nanosleep(&t, &t) < 0 && errno == EINTR) {
    }
}

} // namespace

extern "C" ssize_t send(int fd, const void *buf, size_t len, int flags) {
    if (fd == slow_fd && len > 0) {
        if (now_ms() < next_byte_ms) {
            errno = EAGAIN;
            return -1;
        }
        next_byte_ms = now_ms() + turn_ms;
        len = 1;
    }
    return syscall(SYS_sendto, fd, buf, len, flags, nullptr, 0);
}

// The C library declares poll as only writing fds; it reads them too.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
extern "C" int poll(struct pollfd *fds, nfds_t n, int timeout) {
    if (n == 1 && fds[0].fd == slow_fd && (fds[0].events & POLLOUT)) {
        long long wait = std::max(0LL, next_byte_ms - now_ms());
        if (timeout >= 0 && wait > timeout) {
            sleep_ms(timeout);
            return 0;
        }
        sleep_ms(wait);
        fds[0].revents = POLLOUT;
        return 1;
    }
    struct timespec t = {timeout / 1000, (timeout % 1000) * 1000000L};
    return (int)syscall(SYS_ppoll, fds, n, timeout < 0 ? nullptr : &t, nullptr, _NSIG / 8);
}

namespace {

void answer_connect(obex_t *, obex_object_t *object, int, int event, int command, int) {
    if ((event == OBEX_EV_REQHINT || event == OBEX_EV_REQ) && command == OBEX_CMD_CONNECT)
        OBEX_ObjectSetRsp(object, OBEX_RSP_SUCCESS, OBEX_RSP_SUCCESS);
}

} // namespace

// The answer to a CONNECT is 7 bytes. A byte every 3 s keeps the link from
// ever being idle for 10 s, but the answer would take 18 s: it is given up
// 10 s after it began, not sooner. A byte every 250 ms, each after a wait
// for room, brings it whole.
TEST(ObexLinkWrite, AnswerGoesWholeWithinTheIdleLimit) {
    const struct {
        long long turn_ms;
        bool whole;
    } rows[] = {{3000, false}, {250, true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.turn_ms);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        obex_t *server = obex_link_server_init(answer_connect);
        ASSERT_TRUE(server);
        ASSERT_EQ(obex_link_serve_fd(server, pair[0]), 0);
        const uint8_t connect_request[] = {0x80, 0x00, 0x07, 0x10, 0x00, 0x04, 0x00};
        ASSERT_EQ(write(pair[1], connect_request, sizeof connect_request), 7);
        turn_ms = r.turn_ms;
        next_byte_ms = 0;
        slow_fd = pair[0];

        long long start = now_ms();
        int rc = 0, error = 0;
        size_t answered = 0;
        uint8_t answer[16];
        // until the link fails, or the answer is whole
        while (now_ms() - start < 40000 && answered < 7) {
            rc = obex_link_handle_input(server, 1);
            error = errno;
            if (rc < 0) break;
            ssize_t n = recv(pair[1], answer + answered, sizeof answer - answered, MSG_DONTWAIT);
            if (n > 0) answered += (size_t)n;
        }
        long long took = now_ms() - start;
        slow_fd = -1;
        if (r.whole) {
            EXPECT_EQ(answered, 7u);
            EXPECT_EQ(answer[0], 0xA0); // Success, final
            EXPECT_GE(rc, 0);
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(error, ETIMEDOUT);
            EXPECT_LT(answered, 7u) << "given up before it was whole";
            EXPECT_LT(took, 12000) << "the link held " << took << " ms";
            EXPECT_GE(took, 9500) << "given up " << took << " ms after it began";
        }
        obex_link_disconnect(server); // closes pair[0]
        obex_link_cleanup(server);
        close(pair[1]);
    }
}
