// serialtest_test.cpp - port settings, the two tests and menu input of serialtest, on a real
// pseudo-terminal pair: the test plays the peer on the master side.
#include "test_support.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <orglib/msg.h>

#include "checks.h"
#include "menu.h"
#include "port.h"

namespace {

// True only under private_dev.sh, in the mount namespace it set up: the
// pseudo-terminals and /dev/null below are then its stand-ins.
bool in_private_dev() {
    // Holds the expected mount namespace as the link text that readlink() gives. The match must be
    // exact, so the variable being set is not enough in another namespace.
    const char *want = getenv("SERIALTEST_PRIVATE_DEV");
    char ns[64];
    ssize_t n = readlink("/proc/self/ns/mnt", ns, sizeof ns - 1);
    if (!want || n <= 0) return false;
    // readlink() does not terminate what it stores; the byte held back in its size argument leaves
    // room for this.
    ns[n] = '\0';
    return strcmp(ns, want) == 0;
}

// googletest runs no tests after a fatal failure in a global SetUp, so one message replaces a row
// of failures.
struct PrivateDev : testing::Environment {
    void SetUp() override { ASSERT_TRUE(in_private_dev()) << "run through tests/private_dev.sh"; }
};
// Registered during static initialisation, before the tests are run. googletest takes ownership of
// the object, so nothing here deletes it.
const testing::Environment *const private_dev = testing::AddGlobalTestEnvironment(new PrivateDev);

struct Pty {
    int master = -1, slave = -1;
    Pty() {
        // An expectation would only record the failure and carry on to openpty(); abort() makes
        // sure no pseudo-terminal is opened outside the private namespace.
        if (!in_private_dev()) abort();
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        // The slave plays the serial port. Once it is raw, bytes from the master are neither
        // echoed nor held back until a line end.
        EXPECT_EQ(port_setup(slave), 0);
    }
    ~Pty() {
        // hang_up() sets master to -1, which keeps the descriptor from being closed twice.
        if (master >= 0) close(master);
        close(slave);
    }
    void send(const std::string &s) {
        ASSERT_EQ(write(master, s.data(), s.size()), (ssize_t)s.size());
    }
    void hang_up() {
        close(master);
        master = -1;
    }
    // What the port under test sent: the bytes expected (the line hands
    // them over asynchronously), and whatever else follows at once.
    std::string received(size_t want) {
        std::string got;
        char buf[256];
        for (;;) {
            pollfd p = {master, POLLIN, 0};
            // Waits up to 5 seconds per poll while bytes are still owed, then 50 ms for extras, so
            // that a surplus byte shows up in the comparison.
            if (poll(&p, 1, got.size() < want ? 5000 : 50) <= 0) return got;
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, n);
        }
    }
};

TEST(Port, Settings) {
    Pty p;
    termios t;
    ASSERT_EQ(tcgetattr(p.slave, &t), 0);
    EXPECT_EQ(cfgetispeed(&t), (speed_t)B115200);
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B115200);
    EXPECT_EQ(t.c_cflag & CSIZE, (tcflag_t)CS8);
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_iflag & (BRKINT | IGNPAR), 0u);
    EXPECT_EQ(t.c_oflag, 0u);
    EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_cc[VEOF], 1);
    EXPECT_EQ(t.c_cc[VEOL], 0);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// BRKINT, PARENB, CS7, ICANON and ECHO must go, while the other flags and VINTR must survive. A
// termios filled by hand is enough, as port_make_raw() touches no descriptor.
TEST(Port, OtherSettingsAreKept) {
    termios t;
    memset(&t, 0, sizeof t);
    t.c_iflag = ICRNL | BRKINT | IXON;
    t.c_cflag = CREAD | CLOCAL | PARENB | CS7;
    t.c_lflag = ICANON | ECHO | IEXTEN;
    t.c_cc[VINTR] = 3;
    port_make_raw(&t);
    EXPECT_EQ(t.c_iflag, (tcflag_t)(ICRNL | IXON));
    // The speed sits in the CBAUD bits of c_cflag, so it is masked out here.
    EXPECT_EQ(t.c_cflag & ~CBAUD, (tcflag_t)(CREAD | CLOCAL | CS8));
    EXPECT_EQ(t.c_lflag, (tcflag_t)IEXTEN);
    EXPECT_EQ(t.c_cc[VINTR], 3);
}

TEST(Port, SetupFailsOnANonTerminal) {
    ASSERT_TRUE(in_private_dev());
    int fd = open("/dev/null", O_RDWR);
    Capture err;
    FILE *old = msg_stream(err.f);
    EXPECT_EQ(port_setup(fd), -1);
    // Puts the earlier stream back, so that messages of later tests do not go to err.
    msg_stream(old == stderr ? nullptr : old);
    EXPECT_EQ(err.text(), "tcgetattr failed\n");
    close(fd);
}

TEST(SendReceive, PeerAnsweringTwicePasses) {
    Pty p;
    std::string answers;
    // The test reads two bytes for each one it sends, so all 30 answers for the 15 characters can
    // be queued beforehand.
    for (char c = '!'; c <= '/'; c++) answers += std::string(2, c);
    p.send(answers);
    Capture out;
    EXPECT_EQ(send_receive_test(p.slave, out.f), 0);
    EXPECT_EQ(out.text(), "serial port test OK.\n");
    EXPECT_EQ(p.received(15), "!\"#$%&'()*+,-./");
}

// '!' is answered by "!x", and the second byte is the one compared. The test ends there: "##"
// stays unread and the next character is not sent.
TEST(SendReceive, WrongByteStopsAtOnce) {
    Pty p;
    p.send("!x##");
    Capture out;
    EXPECT_EQ(send_receive_test(p.slave, out.f), -1);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(p.received(1), "!");
}

TEST(SendReceive, HangUpFails) {
    Pty p;
    p.send("!"); // a plug that returns each byte once, then goes away
    p.hang_up();
    Capture out;
    EXPECT_EQ(send_receive_test(p.slave, out.f), -1);
}

// Bytes are taken in pairs: x is shown and returned, y is only compared with ESC. Then A is shown
// and returned, and ESC ends the test, so y appears in neither result.
TEST(Echo, ShowsAndReturnsUntilEscape) {
    Pty p;
    p.send("xyA\x1b");
    Capture out;
    EXPECT_EQ(echo_test(p.slave, out.f), 0);
    EXPECT_EQ(out.text(), "input =  x, (0x78)\ninput =  A, (0x41)\nserial port test OK.\n");
    EXPECT_EQ(p.received(2), "xA");
}

TEST(Echo, HangUpFails) {
    Pty p;
    p.send("x");
    p.hang_up();
    Capture out;
    EXPECT_EQ(echo_test(p.slave, out.f), -1);
}

// Only the first character of a line counts: "1x" gives 1, and "  2" gives a space.
TEST(Menu, Choices) {
    struct Row {
        const char *input;
        std::string choices; // '$' for EOF
    } rows[] = {
        {"1x\n2\n", "12$"}, {"\n1\n", "\n1$"}, {"", "$"}, {"4", "4$"}, {"  2\n", " $"},
    };
    for (auto &r : rows) {
        FILE *f = fmemopen((void *)r.input, strlen(r.input), "r");
        if (!*r.input) f = fopen("/dev/null", "r");
        std::string got;
        int c;
        // Reads on to the end of input, so a character left over from a line would show up as an
        // extra choice.
        do {
            c = read_choice(f);
            got += c == EOF ? '$' : (char)c;
        } while (c != EOF);
        fclose(f);
        EXPECT_EQ(got, r.choices) << r.input;
    }
}

} // namespace
