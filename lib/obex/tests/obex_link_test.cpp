// obex_link_test.cpp - a server's listening socket taken from a library
// instance: its connections are accepted and read by the link.
#include <orglib/obex_link.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void ignore_event(obex_t *, obex_object_t *, int, int, int, int) {}

int connects_answered;

void answer_connect(obex_t *, obex_object_t *object, int, int event, int command, int) {
    if ((event == OBEX_EV_REQHINT || event == OBEX_EV_REQ) && command == OBEX_CMD_CONNECT) {
        OBEX_ObjectSetRsp(object, OBEX_RSP_SUCCESS, OBEX_RSP_SUCCESS);
        connects_answered += event == OBEX_EV_REQ;
    }
}

// A listening socket under an address of its own (autobound, abstract).
int unix_listener(sockaddr_un *address, socklen_t *size) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    if (fd < 0 || bind(fd, (sockaddr *)&a, sizeof a.sun_family) < 0 || listen(fd, 1) < 0) return -1;
    *size = sizeof *address;
    getsockname(fd, (sockaddr *)address, size);
    return fd;
}

} // namespace

// The IrDA service is the library's (IrOBEX_ServerRegister) and its socket
// the link's; an fd-transport instance stands in for it, the kernel here
// having no IrDA.
TEST(ObexLink, ServesFromATakenListener) {
    sockaddr_un address;
    socklen_t size;
    int fd = unix_listener(&address, &size);
    ASSERT_GE(fd, 0);
    obex_t *lender = OBEX_Init(OBEX_TRANS_FD, ignore_event, 0);
    ASSERT_TRUE(lender);
    ASSERT_GE(FdOBEX_TransportSetup(lender, fd, fd, 0), 0);
    obex_t *server = obex_link_server_init(answer_connect);
    ASSERT_TRUE(server);
    ASSERT_EQ(obex_link_listen_on(lender), 0);

    int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(peer, (sockaddr *)&address, size), 0);
    ASSERT_EQ(obex_link_accept(server, 5000), 1);
    const uint8_t connect_request[] = {0x80, 0x00, 0x07, 0x10, 0x00, 0x04, 0x00};
    ASSERT_EQ(write(peer, connect_request, sizeof connect_request), 7);
    for (int i = 0; i < 5 && !connects_answered; i++) ASSERT_GE(obex_link_handle_input(server, 1), 0);
    uint8_t answer[16];
    ASSERT_GT(read(peer, answer, sizeof answer), 0);
    EXPECT_EQ(answer[0], 0xA0); // Success, final

    close(peer);
    obex_link_cleanup(server); // drops the lender
    EXPECT_EQ(obex_link_accept(nullptr, 0), -1); // no socket is left to take from
    close(fd); // the fd transport leaves its descriptors to their owner
}

// A second listener would take the place of the first, whose socket
// nothing would close: it is refused and stays its caller's.
TEST(ObexLink, TakesOneListenerOnly) {
    sockaddr_un address[2];
    socklen_t size[2];
    int fd[2];
    obex_t *lender[2];
    for (int i = 0; i < 2; i++) {
        fd[i] = unix_listener(&address[i], &size[i]);
        ASSERT_GE(fd[i], 0);
        lender[i] = OBEX_Init(OBEX_TRANS_FD, ignore_event, 0);
        ASSERT_TRUE(lender[i]);
        ASSERT_GE(FdOBEX_TransportSetup(lender[i], fd[i], fd[i], 0), 0);
    }
    obex_t *server = obex_link_server_init(ignore_event);
    ASSERT_TRUE(server);
    ASSERT_EQ(obex_link_listen_on(lender[0]), 0);
    errno = 0;
    EXPECT_EQ(obex_link_listen_on(lender[1]), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(obex_link_listen(server), 0) << "the listener taken stays";

    // connections come from the first listener still
    int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(peer, (sockaddr *)&address[0], size[0]), 0);
    EXPECT_EQ(obex_link_accept(server, 5000), 1);
    close(peer);
    obex_link_cleanup(server); // drops the first lender
    OBEX_Cleanup(lender[1]);   // the refused one is its caller's
    for (int f : fd) close(f);
}

TEST(ObexLink, TakesOnlyAListeningSocket) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const struct {
        const char *what;
        int transport, fd;
    } rows[] = {
        {"a connected socket", OBEX_TRANS_FD, pair[0]},
        {"no descriptor", OBEX_TRANS_CUSTOM, -1},
    };
    for (const auto &r : rows) {
        obex_t *lender = OBEX_Init(r.transport, ignore_event, 0);
        ASSERT_TRUE(lender) << r.what;
        if (r.fd >= 0) {
            ASSERT_GE(FdOBEX_TransportSetup(lender, r.fd, r.fd, 0), 0);
        }
        errno = 0;
        EXPECT_EQ(obex_link_listen_on(lender), -1) << r.what;
        EXPECT_EQ(errno, EINVAL) << r.what;
        EXPECT_EQ(obex_link_accept(nullptr, 0), -1) << r.what; // nothing taken
        OBEX_Cleanup(lender);
    }
    close(pair[1]);
}
