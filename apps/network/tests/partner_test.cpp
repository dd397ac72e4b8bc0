// partner_test.cpp - the partner protocol: registration record, message framing over split
// and merged reads, what each flag word does, the refresh list, and the
// non-blocking connection against a partner played by the test over the
// loopback of a private network namespace.
#include "partner.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Appending character by character keeps zero bytes, which a string built from a C literal would
// lose at the first one. Values above 127 such as 0x88 keep their bit pattern in the cast to char.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += (char)c;
    return s;
}

TEST(Registration, Record) {
    std::string out;
    SettingsMap info = {{"id", "258"},
                        {"desktop_uid", "1000"},
                        {"desktop_gid", "100"},
                        {"desktop_home", "/home/ann"},
                        {"zu_module", "palm"}};
    ASSERT_EQ(registration_record(info, out), 0);
    EXPECT_EQ(out, bytes({0, 0, 1, 2, 0, 0, 3, 0xe8, 0, 0, 0, 100}) + "/home/ann::palm" +
                       bytes({0x17, 6, 0}));
    // Unregistered: zeros, /tmp and default whatever the file holds.
    ASSERT_EQ(registration_record({{"desktop_home", "/x"}, {"desktop_uid", "5"}}, out), 0);
    EXPECT_EQ(out,
              bytes({0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0}) + "/tmp::default" + bytes({0x17, 6, 0}));
    ASSERT_EQ(registration_record({}, out), 0);
    EXPECT_EQ(out.size(), 15u + 13u);
    SettingsMap big = {
        {"id", "1"}, {"desktop_home", std::string(2040, 'h')}, {"zu_module", "12345"}};
    EXPECT_EQ(registration_record(big, out), 0); // 2047 characters
    big["zu_module"] = "123456";
    EXPECT_EQ(registration_record(big, out), -1);
}

// Frames a message as the partner does: two bytes of flags, two bytes of text length, both high
// byte first, then the text. A text of 3000 bytes gets the length bytes 11 and 184, since 11 * 256
// + 184 = 3000.
std::string message(int flags, const std::string &text) {
    return bytes({flags >> 8, flags & 0xff, (int)text.size() >> 8, (int)text.size() & 0xff}) + text;
}

TEST(MessageReader, SplitAndMergedReads) {
    // The four short messages take 41 bytes, so the cut moves one byte at a time through their
    // headers and texts, then in steps of 97 through the long text. The first cut, at 0, also
    // feeds the reader nothing at all.
    std::string stream = message(0x0301, "Working") + message(0x0010, "Replace?") +
                         message(0x0000, "") + message(0x0006, "/a:/b\x1fjunk") +
                         message(0x0001, std::string(3000, 'x'));
    // Every way of cutting the stream in two, and byte by byte.
    for (size_t cut = 0; cut <= stream.size(); cut += cut < 40 ? 1 : 97) {
        MessageReader r;
        std::vector<PartnerMessage> got;
        PartnerMessage m;
        r.feed(stream.data(), cut);
        while (r.next(m)) got.push_back(m);
        r.feed(stream.data() + cut, stream.size() - cut);
        while (r.next(m)) got.push_back(m);
        // This has to be an ASSERT, because the checks below index got[0] to got[4].
        ASSERT_EQ(got.size(), 5u) << cut;
        EXPECT_EQ(got[0].flags, 0x0301);
        EXPECT_EQ(got[0].text, "Working");
        EXPECT_EQ(got[1].text, "Replace?");
        // A length of zero is a message without text: has_text is false and the string is empty,
        // so text left in m from the message before must not show through.
        EXPECT_FALSE(got[2].has_text);
        EXPECT_EQ(got[2].text, "");
        // The text ends at the 0x1f byte. The reader must still consume the whole framed length,
        // "junk" included, or the next header would be read from the middle of this message.
        EXPECT_EQ(got[3].text, "/a:/b");
        EXPECT_EQ(got[4].text.size(), 3000u);
        EXPECT_EQ(r.pending(), 0u);
    }
    MessageReader r;
    PartnerMessage m;
    // Here the whole stream is fed before the first next(), so the reader has to hold five
    // complete messages and hand them out one by one.
    for (char c : stream) r.feed(&c, 1);
    int n = 0;
    while (r.next(m)) n++;
    EXPECT_EQ(n, 5);
}

TEST(MessageReader, LongestText) {
    MessageReader r;
    // 65535 is the largest length that two bytes can carry.
    std::string text(65535, 'a');
    std::string s = message(0x0001, text);
    // With one byte held back next() must return 0 and keep what it has; the last byte then
    // completes the message and next() returns 1.
    r.feed(s.data(), s.size() - 1);
    PartnerMessage m;
    EXPECT_EQ(r.next(m), 0);
    r.feed(s.data() + s.size() - 1, 1);
    ASSERT_EQ(r.next(m), 1);
    EXPECT_EQ(m.text.size(), 65535u);
}

TEST(MessageEffect, Table) {
    using K = MessageEffect::Kind;
    const struct {
        uint16_t flags;
        K kind;
        int result;
        bool running;
        int tenths;
        bool set_text;
    } cases[] = {
        {0x0000, K::STATUS, 0, false, 0, true},
        {0x0301, K::STATUS, 0, true, 3, true},
        {0x0C01, K::STATUS, 0, true, 2, true}, // 12 modulo 10
        {0x00C1, K::STATUS, 0, true, -1, false},
        {0x0941, K::STATUS, 0, true, 9, false},
        {0x0580, K::STATUS, 0, false, -1, true},
        {0x0020, K::STATUS, 0, false, 0, true}, // bit 5 means nothing
        {0x0006, K::END, 1, false, -1, false},
        {0x000A, K::END, 2, false, -1, false},
        {0x0002, K::END, 0, false, -1, false},
        {0x000E, K::END, 0, false, -1, false},
        {0x0012, K::END, 0, false, -1, false}, // end wins over a question
        {0x0010, K::QUESTION, 0, false, -1, false},
        {0x0311, K::QUESTION, 0, false, -1, false},
    };
    for (const auto &c : cases) {
        MessageEffect e = message_effect(c.flags);
        EXPECT_EQ(e.kind, c.kind) << std::hex << c.flags;
        if (c.kind == K::END) {
            EXPECT_EQ(e.result, c.result) << std::hex << c.flags;
        }
        if (c.kind != K::STATUS) continue;
        EXPECT_EQ(e.running, c.running) << std::hex << c.flags;
        EXPECT_EQ(e.tenths, c.tenths) << std::hex << c.flags;
        EXPECT_EQ(e.set_text, c.set_text) << std::hex << c.flags;
    }
}

TEST(RefreshList, Entries) {
    using V = std::vector<std::string>;
    EXPECT_EQ(refresh_entries("/usr/bin/todolist:/usr/bin/quillo"),
              (V{"/usr/bin/todolist", "/usr/bin/quillo"}));
    // Empty entries between, before and after colons are dropped, so they take no place in the
    // list.
    EXPECT_EQ(refresh_entries("::/a::/b:"), (V{"/a", "/b"}));
    EXPECT_EQ(refresh_entries(""), V{});
    // A 0x1f byte ends the whole list, not just the entry it stands in, so /b is lost.
    EXPECT_EQ(refresh_entries("/a\x1f:/b"), V{"/a"});
    // An entry of 1024 characters is left out while its neighbours stay; 1023 is the longest one
    // kept.
    std::string long_one(1024, 'p');
    EXPECT_EQ(refresh_entries("/a:" + long_one + ":/b"), (V{"/a", "/b"}));
    EXPECT_EQ(refresh_entries(std::string(1023, 'q')).size(), 1u);
    std::string many;
    // The list keeps the first REFRESH_MAX entries and drops the rest. The 100 made here must not
    // fall below REFRESH_MAX, or the cap would not be reached.
    for (int i = 0; i < 100; i++) many += "/p" + std::to_string(i) + ":";
    V got = refresh_entries(many);
    ASSERT_EQ(got.size(), (size_t)REFRESH_MAX);
    EXPECT_EQ(got.back(), "/p" + std::to_string(REFRESH_MAX - 1));
}

// The connection tests listen on loopback, so they run only inside the
// private network namespace that their CTest command makes (no interface
// but lo there).
bool private_net() {
    // /proc/net/dev lists the interfaces of this process's namespace.
    FILE *f = fopen("/proc/self/net/dev", "r");
    // If the list cannot be read the namespace counts as not private, and the tests are skipped.
    if (!f) return false;
    char line[256];
    int n = 0;
    bool only_lo = true;
    while (fgets(line, sizeof line, f)) {
        char *colon = strchr(line, ':');
        if (!colon) continue; // the two header lines
        *colon = 0;
        // The names are padded with blanks on the left, and the colon was just turned into the end
        // of the string, so what remains is the bare name.
        const char *name = line + strspn(line, " ");
        n++;
        if (strcmp(name, "lo") != 0) only_lo = false;
    }
    fclose(f);
    // A single interface called lo is not enough; the environment variable must be set as well.
    return n == 1 && only_lo && getenv("NETWORK_TEST_NETNS");
}

class Conn : public ::testing::Test {
  protected:
    int lsock = -1, peer = -1;
    uint16_t port = 0;
    PartnerConn conn;
    std::string record = "REC";

    void SetUp() override {
        if (!private_net()) GTEST_SKIP() << "needs the private network namespace";
        lsock = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(lsock, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(lsock, (sockaddr *)&sa, sizeof sa), 0);
        ASSERT_EQ(listen(lsock, 1), 0);
        socklen_t len = sizeof sa;
        getsockname(lsock, (sockaddr *)&sa, &len);
        port = ntohs(sa.sin_port);
    }
    void TearDown() override {
        if (peer >= 0) close(peer);
        if (lsock >= 0) close(lsock);
    }
    // Runs step() until something happens (the socket polled as the
    // window's loop would).
    PartnerConn::Event next(PartnerMessage &m, int &why, int &err, int tries = 200) {
        for (int i = 0; i < tries; i++) {
            PartnerConn::Event ev = conn.step(m, why, err);
            if (ev != PartnerConn::EV_NONE || !conn.is_open()) return ev;
            pollfd p = {conn.fd(), (short)(POLLIN | (conn.wants_write() ? POLLOUT : 0)), 0};
            poll(&p, 1, 50);
        }
        return PartnerConn::EV_NONE;
    }
    std::string read_peer(size_t n) {
        std::string s;
        char buf[256];
        while (s.size() < n) {
            pollfd p = {peer, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            ssize_t k = read(peer, buf, std::min(sizeof buf, n - s.size()));
            if (k <= 0) break;
            s.append(buf, (size_t)k);
        }
        return s;
    }
    void put(const std::string &s) {
        ASSERT_EQ(write(peer, s.data(), s.size()), (ssize_t)s.size());
    }
    void start() {
        ASSERT_EQ(conn.open(htonl(INADDR_LOOPBACK), port, record), 0);
        peer = accept(lsock, nullptr, nullptr);
        ASSERT_GE(peer, 0);
    }
};

TEST_F(Conn, RegistersAndReadsMergedMessages) {
    start();
    PartnerMessage m;
    int why, err;
    EXPECT_EQ(next(m, why, err, 5), PartnerConn::EV_NONE); // hello sent, no answer yet
    // The order on the wire is hello 0x88 0, the answer 0 1, the record, then the verdict 0 0x80.
    // Messages follow in the same stream.
    EXPECT_EQ(read_peer(2), bytes({0x88, 0}));
    EXPECT_EQ(conn.send_word(CMD_ACTION + 1), 0); // not before registration
    put(bytes({0}));                              // the answer in two pieces
    EXPECT_EQ(next(m, why, err, 5), PartnerConn::EV_NONE);
    put(bytes({1}));
    EXPECT_EQ(next(m, why, err, 5), PartnerConn::EV_NONE);
    EXPECT_EQ(read_peer(3), "REC");
    // The verdict and the first two messages in one write.
    put(bytes({0, 0x80}) + message(0x0301, "one") + message(0x0010, "two?"));
    // Each call yields one event, although the verdict and both messages may arrive in a single
    // read.
    ASSERT_EQ(next(m, why, err), PartnerConn::EV_REGISTERED);
    ASSERT_EQ(next(m, why, err), PartnerConn::EV_MESSAGE);
    EXPECT_EQ(m.text, "one");
    ASSERT_EQ(next(m, why, err), PartnerConn::EV_MESSAGE);
    EXPECT_EQ(m.text, "two?");
    EXPECT_EQ(conn.send_word(ANSWER_YES), 1);
    EXPECT_EQ(conn.send_word(CMD_ACTION + 3), 1);
    // Words go out high byte first: ANSWER_YES as 0, 0x80 and CMD_ACTION + 3 as 0x82, 3.
    EXPECT_EQ(read_peer(4), bytes({0, 0x80, 0x82, 3}));
    // End of file closes.
    close(peer);
    // TearDown would otherwise close the same descriptor number a second time.
    peer = -1;
    ASSERT_EQ(next(m, why, err), PartnerConn::EV_CLOSED);
    EXPECT_EQ(err, 0);
    EXPECT_FALSE(conn.is_open());
    EXPECT_EQ(conn.send_word(CMD_HANGUP), 0);
}

TEST_F(Conn, Verdicts) {
    const struct {
        std::string hello, verdict;
        int why;
    } cases[] = {
        {bytes({0, 2}), "", PartnerConn::FAIL_REFUSED},
        {bytes({0, 1}), bytes({0x80, 0}), PartnerConn::FAIL_NOT_REGISTERED},
        {bytes({0, 1}), bytes({0, 0x81}), PartnerConn::FAIL_AUTH},
    };
    for (const auto &c : cases) {
        start();
        PartnerMessage m;
        int why = 0, err;
        // The answer and the verdict are written together, before conn has taken a step, so the
        // verdict must survive being read along with the answer. Each round also opens the same
        // conn again after a failure.
        put(c.hello + c.verdict);
        PartnerConn::Event ev = next(m, why, err);
        EXPECT_EQ(ev, PartnerConn::EV_FAILED);
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(conn.is_open());
        close(peer);
        peer = -1;
    }
}

TEST_F(Conn, RefusedConnectionAndTimeOut) {
    close(lsock);
    lsock = -1;
    // open() succeeds although nobody listens on the port any more; the refusal is reported later,
    // by step().
    ASSERT_EQ(conn.open(htonl(INADDR_LOOPBACK), port, record), 0);
    PartnerMessage m;
    int why = 0, err = 0;
    EXPECT_EQ(next(m, why, err), PartnerConn::EV_FAILED);
    EXPECT_EQ(why, PartnerConn::FAIL_CONNECT);
    EXPECT_EQ(err, ECONNREFUSED);
    // A partner that never answers: the caller's time-out ends it.
    SetUp();
    start();
    // A few steps bring the connection into the wait for an answer before the time-out is played.
    next(m, why, err, 5);
    EXPECT_EQ(conn.expire(why), PartnerConn::EV_FAILED);
    EXPECT_EQ(why, PartnerConn::FAIL_TIMEOUT);
    // The first expire() closed the connection, so a second one has nothing to end.
    EXPECT_EQ(conn.expire(why), PartnerConn::EV_NONE);
}

} // namespace
