// net_test.cpp - the TCP connection and the SMTP client against a scripted peer on the
// loopback of a network namespace of the test's own (net_test.sh); the
// binary refuses to run anywhere else.
#include <ifaddrs.h>
#include <net/if.h>
#include <set>

#include "asyncsocket.h"
#include "folders.h"
#include "quillo_test.h"
#include "smtp.h"
#include "smtp_peer.h"

namespace {

using namespace std::string_literals;

// ---- asyncbuffer

TEST(AsyncBuffer, Growth) {
    // The buffer starts at 16384 bytes. Growth doubles that when it is enough: 16000 held plus 385
    // added needs 16385 and gets 32768. When doubling falls short, as for 40000 bytes, the new
    // size is the need plus 100, here 40100.
    struct Case {
        int held, add, capacity;
        const char *message;
    } cases[] = {
        {0, 100, 16384, ""},
        {0, 16385, 32768, "asyncbuffer: grow (16384,32768)\n"},
        {16000, 385, 32768, "asyncbuffer: grow (16384,32768)\n"},
        {0, 40000, 40100, "asyncbuffer: grow (16384,40100)\n"},
    };
    for (const Case &c : cases) {
        asyncbuffer b;
        b.init(16384);
        std::string held(c.held, 'h'), add(c.add, 'a');
        // The first append fits and is made before the capture starts, so the output compared
        // below belongs to the second append alone.
        b.append(held.data(), c.held);
        testing::internal::CaptureStdout();
        b.append(add.data(), c.add);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.held << "+" << c.add;
        EXPECT_EQ(b.capacity, c.capacity);
        EXPECT_EQ(std::string(b.data, b.length), held + add);
    }
}

TEST(AsyncBuffer, ConsumeAndPush) {
    asyncbuffer b;
    b.init(4);
    testing::internal::CaptureStdout();
    b.append_text("abcdef");
    testing::internal::GetCapturedStdout();
    b.consume(2);
    EXPECT_EQ(std::string(b.data, b.length), "cdef");
    b.consume(99);
    EXPECT_EQ(b.length, 0);
    testing::internal::CaptureStdout();
    b.push_u32(0x01020304);
    b.push_u16(0x0506);
    b.push_byte(7);
    b.append_zeros(2);
    b.append_format("%d-%s", 8, "x");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(b.data, b.length), std::string("\1\2\3\4\5\6\7\0\0"
                                                         "8-x",
                                                         12));
}

TEST(AsyncSocket, FindTextTurnsNulsIntoNewlines) {
    // The search covers 5 of the 6 bytes, leaving out the final NUL. It changes the buffer in
    // place: a NUL inside the range would otherwise stop a string search before it reached "b\n".
    char buf[] = {'a', 0, 'b', '\n', 'c', 0};
    EXPECT_EQ(find_text(buf, "b\n", 5), buf + 2);
    EXPECT_EQ(buf[1], '\n');
    EXPECT_EQ(find_text(buf, "zz", 5), nullptr);
}

// ---- the connection

// A client connection to the peer, connected.
struct Client {
    asyncsocket s{1};
    explicit Client(int port = 25) {
        EXPECT_EQ(s.connect_to("127.0.0.1", port), 0);
        char out[64];
        for (int i = 0; i < 20 && s.state == -1; i++) s.read_line(out, sizeof out, 0, 100000, 0);
        EXPECT_EQ(s.state, 1);
    }
    int line(std::string *text, int size = 255) {
        std::vector<char> out(size);
        int r = AS_NOTHING;
        for (int i = 0; i < 50 && r == AS_NOTHING; i++)
            r = s.read_line(out.data(), size, 0, 100000, 0);
        text->assign(out.data(), r == AS_LINE ? s.line_length : 0);
        return r;
    }
};

TEST(AsyncSocket, LinesOnePerCall) {
    Smtp_Peer peer({{send_("250 one\r\n250 two\r\n"), sleep_(200), send_("250 thr"), sleep_(200),
                     send_("ee\r\n" + std::string(25, 'x') + "\r\n"),
                     send_("250 a\0b\r\n\0\r\n"s), drain_()}});
    Client c;
    std::string text;
    ASSERT_EQ(c.line(&text), AS_LINE);
    EXPECT_EQ(text, "250 one\r\n");
    ASSERT_EQ(c.line(&text), AS_LINE);
    EXPECT_EQ(text, "250 two\r\n");
    // A reply in two pieces is one line, not an error.
    ASSERT_EQ(c.line(&text), AS_LINE);
    EXPECT_EQ(text, "250 three\r\n");
    // A line longer than the room comes in pieces, the first without end.
    ASSERT_EQ(c.line(&text, 11), AS_LINE);
    EXPECT_EQ(text, std::string(10, 'x'));
    ASSERT_EQ(c.line(&text, 11), AS_LINE);
    EXPECT_EQ(text, std::string(10, 'x'));
    ASSERT_EQ(c.line(&text, 11), AS_LINE);
    EXPECT_EQ(text, "xxxxx\r\n");
    // A NUL is a byte of its line; only the newline ends it.
    ASSERT_EQ(c.line(&text), AS_LINE);
    EXPECT_EQ(text, "250 a\0b\r\n"s);
    ASSERT_EQ(c.line(&text), AS_LINE);
    EXPECT_EQ(text, "\0\r\n"s);
    c.s.close_socket();
    EXPECT_EQ(c.line(&text), AS_CLOSED);
}

TEST(AsyncSocket, PeerCloseEndsTheWait) {
    Smtp_Peer peer({{send_("221 bye\r\n"), close_()}});
    Client c;
    std::string text;
    // The line sent before the close must still be delivered; the end of the connection shows on
    // the call after it.
    ASSERT_EQ(c.line(&text), AS_LINE);
    EXPECT_EQ(c.line(&text), AS_ERROR);
    EXPECT_EQ(c.s.state, 0);
}

TEST(AsyncSocket, RefusedConnect) {
    asyncsocket s(1);
    int r = s.connect_to("127.0.0.1", 2525);
    char out[64];
    if (r == 0) { // under way: done at the first wait, refused at the receive
        EXPECT_EQ(s.state, -1);
        EXPECT_EQ(s.read_line(out, sizeof out, 1, 0, 0), AS_NOTHING);
        EXPECT_EQ(s.state, 1);
        EXPECT_EQ(s.read_line(out, sizeof out, 1, 0, 0), AS_ERROR);
    } else {
        // The refusal may also come back from connect_to() itself, so both ways are accepted.
        // Either must leave state 0.
        EXPECT_EQ(r, -1);
    }
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.read_line(out, sizeof out, 0, 0, 0), AS_CLOSED);
    // The .invalid domain is reserved and does not resolve, so this fails at the name lookup,
    // before any connection is tried.
    EXPECT_EQ(s.connect_to("no-such-host.invalid", 25), -1);
}

TEST(AsyncSocket, ConnectTimeout) {
    // A listener that never accepts, its backlog full: the SYNs of later
    // connects are dropped, so they stay under way.
    int l = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(2526);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(l, (struct sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(l, 0), 0);
    // Owns the sockets and keeps them open, as each finished connection has to hold its place in
    // the full queue.
    std::vector<std::unique_ptr<asyncsocket>> fill;
    asyncsocket *hung = nullptr;
    char out[64];
    for (int i = 0; i < 6 && !hung; i++) {
        fill.emplace_back(new asyncsocket(1));
        asyncsocket *s = fill.back().get();
        ASSERT_EQ(s->connect_to("127.0.0.1", 2526), 0);
        // A socket that connects within the wait merely fills the queue. The first one still at
        // state -1 afterwards is the one wanted.
        if (s->state == -1 && s->read_line(out, sizeof out, 0, 200000, 0) == AS_NOTHING &&
            s->state == -1)
            hung = s;
    }
    ASSERT_NE(hung, nullptr);
    // Moves the start 31 seconds into the past so that the connect limit has run out without a
    // real wait.
    hung->started -= 31;
    EXPECT_EQ(hung->read_line(out, sizeof out, 0, 1000, 0), AS_CONNECT_TIMEOUT);
    EXPECT_EQ(hung->state, 0);
    close(l);
}

TEST(AsyncSocket, IdleRule) {
    Smtp_Peer peer({{drain_()}});
    // This socket is made with 0 where the other tests pass 1. With its start moved back 51
    // seconds it ends as idle: a printed message, AS_ERROR and state 0.
    asyncsocket s(0);
    ASSERT_EQ(s.connect_to("127.0.0.1", 25), 0);
    s.started -= 51;
    char out[64];
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.read_line(out, sizeof out, 0, 1000, 0), AS_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "idle timeout\n");
    EXPECT_EQ(s.state, 0);
}

TEST(AsyncSocket, PartialSendsAllArrive) {
    Smtp_Peer peer({{sleep_(300), data_()}});
    // Small buffers on both sides and a peer that pauses before reading make sure that 300000
    // bytes cannot leave in one go.
    peer.rcvbuf = 4096;
    Client c;
    int small = 4096;
    setsockopt(c.s.sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string data;
    // The lines are numbered so that a piece lost, repeated or sent out of order changes the text.
    for (int i = 0; data.size() < 300000; i++) data += "line " + std::to_string(i) + "\r\n";
    testing::internal::CaptureStdout();
    c.s.send_text((data + ".\r\n").c_str(), 1);
    EXPECT_GT(c.s.pending_output(), 0); // the socket took only a part
    char out[64];
    // read_line() also sends what is still pending, so calling it in a loop drains the output. A
    // negative result stops the test at once.
    for (int i = 0; i < 100000 && c.s.pending_output() > 0; i++)
        ASSERT_GE(c.s.read_line(out, sizeof out, 1, 0, 0), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.s.pending_output(), 0);
    peer.finish();
    ASSERT_EQ(peer.got.size(), 1u);
    // data already ends in CR LF, so this is the same text with the closing dot line added.
    EXPECT_EQ(peer.got[0], data.substr(0, data.size() - 2) + "\r\n.\r\n");
}

// ---- SMTP

class SmtpTest : public MailHomeTest {
  protected:
    SmtpOptions fast;
    void SetUp() override {
        MailHomeTest::SetUp();
        settings("email ann@example.org\nmail_user ann@example.org\nsmtpserver localhost\n");
        // Shortens each wait for a reply, so the dialogues with slow or silent servers finish
        // within seconds.
        fast.timeout = 1;
    }
    // Sends one fixed message and keeps what the client prints in trace. The recipient has a
    // display name, which must not reach the RCPT line, and the body has two lines starting with a
    // dot, which must be doubled. The flag before error is set when there is a cc.
    int deliver(std::string *error, const std::string &cc = "") {
        testing::internal::CaptureStdout();
        int r = smtp_deliver("Bob <bob@example.net>", cc, "Subject: s\r\n", "b\r\n.\r\n..x\r\n",
                             !cc.empty(), error, fast);
        trace = testing::internal::GetCapturedStdout();
        return r;
    }
    std::string trace;
};

const std::vector<Peer_Step> accept_all = {
    send_("220 hi\r\n"),  line_(), send_("250 hello\r\n"),  line_(),
    send_("250 ok\r\n"),  line_(), send_("250 ok\r\n"),     line_(),
    send_("354 go\r\n"),  data_(), send_("250 queued\r\n"), line_(),
    send_("221 bye\r\n"), close_()};

const std::vector<std::string> accepted = {"HELO example.org",
                                           "MAIL FROM:<ann@example.org>",
                                           "RCPT TO:<bob@example.net>",
                                           "DATA",
                                           "Subject: s\r\n\r\nb\r\n..\r\n...x\r\n.\r\n",
                                           "QUIT"};

TEST_F(SmtpTest, Delivered) {
    Smtp_Peer peer({accept_all});
    std::string error;
    EXPECT_EQ(deliver(&error), 0) << error;
    // got is read after finish() has ended the peer's script, so the entry for QUIT is in it.
    peer.finish();
    EXPECT_EQ(peer.got, accepted);
    EXPECT_EQ(trace.compare(0, 11, "example.org"), 0) << trace;
    EXPECT_NE(trace.find("[smtp] 250 queued"), std::string::npos);
}

// One scripted server and what must come of it: the result of the delivery, the exact error text,
// and everything the peer received up to the end.
struct Dialogue {
    const char *name;
    std::vector<Peer_Step> script;
    int result;
    const char *error;
    std::vector<std::string> got;
};

// A server that keeps sending without ever finishing a reply: text (one
// step each 300 ms, 12 s in all) after the steps of start.
std::vector<Peer_Step> trickling(std::vector<Peer_Step> start, const std::string &text) {
    for (int i = 0; i < 40; i++) {
        start.push_back(send_(text));
        start.push_back(sleep_(300));
    }
    return start;
}

TEST_F(SmtpTest, Dialogues) {
    const Dialogue cases[] = {
        {"greeting over several lines",
         {send_("220-one\r\n220-two\r\n"), sleep_(100), send_("220 three\r\n"), line_(),
          send_("250 hello\r\n"), line_(), send_("250 ok\r\n"), line_(), send_("250 ok\r\n"),
          line_(), send_("354 go\r\n"), data_(), send_("250 queued\r\n"), line_(), close_()},
         0,
         "",
         accepted},
        {"a second greeting line after the first",
         {send_("220 one\r\n220 two\r\n"), line_(), send_("250 hello\r\n"), line_(),
          send_("250 ok\r\n"), line_(), send_("250 ok\r\n"), line_(), send_("354 go\r\n"), data_(),
          send_("250 queued\r\n"), line_(), close_()},
         0,
         "",
         accepted},
        {"slow replies, each within a few waits",
         {sleep_(1500), send_("220 hi\r\n"), line_(), sleep_(2500), send_("25"), sleep_(1200),
          send_("0 hello\r\n"), line_(), send_("250 ok\r\n"), line_(), send_("250 ok\r\n"), line_(),
          send_("354 go\r\n"), data_(), sleep_(1500), send_("250 queued\r\n"), line_(), close_()},
         0,
         "",
         accepted},
        {"refused recipient, then silence",
         {send_("220 hi\r\n"), line_(), send_("250 hello\r\n"), line_(), send_("250 ok\r\n"),
          line_(), send_("550 No such user here\r\n"), line_(), sleep_(3000)},
         -1,
         "No such user here",
         {"HELO example.org", "MAIL FROM:<ann@example.org>", "RCPT TO:<bob@example.net>", "QUIT"}},
        {"greeting that refuses",
         {send_("554 go away\r\n"), line_(), send_("221 bye\r\n"), close_()},
         -1,
         "go away",
         {"QUIT"}},
        {"data refused",
         {send_("220 hi\r\n"), line_(), send_("250 hello\r\n"), line_(), send_("250 ok\r\n"),
          line_(), send_("250 ok\r\n"), line_(), send_("354 go\r\n"), data_(),
          send_("552 too big\r\n"), line_(), close_()},
         -1,
         "too big",
         accepted},
        {"close before the final reply",
         {send_("220 hi\r\n"), line_(), send_("250 hello\r\n"), line_(), send_("250 ok\r\n"),
          line_(), send_("250 ok\r\n"), line_(), send_("354 go\r\n"), data_(), close_()},
         -1,
         "Unspecified connection error to localhost\n",
         std::vector<std::string>(accepted.begin(), accepted.end() - 1)},
        // A NUL inside a reply is one of its bytes, not the end of a line.
        {"a NUL in the greeting and in a reply",
         {send_("220 hi\0there\r\n"s), line_(), send_("250 hello\r\n"), line_(),
          send_("250 ok\r\n"), line_(), send_("250 ok\r\n"), line_(),
          send_("354 go\0on\r\n"s), data_(), send_("250 queued\r\n"), line_(),
          close_()},
         0,
         "",
         accepted},
        {"silent server", {sleep_(5500)}, -1, "Connection to localhost timed out", {}},
        // A reply is whole within the waits however it comes.
        {"greeting a byte at a time",
         trickling({}, "2"),
         -1,
         "Connection to localhost timed out",
         {}},
        {"continuation lines without end",
         trickling({send_("220 hi\r\n"), line_()}, "250-more\r\n"),
         -1,
         "Connection to localhost timed out",
         {"HELO example.org"}},
        {"greetings again and again instead of the reply to HELO",
         trickling({send_("220 hi\r\n"), line_()}, "220 again\r\n"),
         -1,
         "Connection to localhost timed out",
         {"HELO example.org"}},
    };
    for (const Dialogue &d : cases) {
        Smtp_Peer peer({d.script});
        std::string error;
        time_t t0 = time(nullptr);
        EXPECT_EQ(deliver(&error), d.result) << d.name << "\n" << trace;
        EXPECT_EQ(error, d.error) << d.name;
        peer.finish();
        EXPECT_EQ(peer.got, d.got) << d.name;
        EXPECT_LE(time(nullptr) - t0, 8) << d.name;
    }
}

TEST_F(SmtpTest, CopyRecipientFirst) {
    Smtp_Peer peer(
        {{send_("220 hi\r\n"), line_(), send_("250 hello\r\n"), line_(), send_("250 ok\r\n"),
          line_(), send_("250 ok\r\n"), line_(), send_("250 ok\r\n"), line_(), send_("354 go\r\n"),
          data_(), send_("250 queued\r\n"), line_(), close_()}});
    std::string error;
    EXPECT_EQ(deliver(&error, "cy@example.com"), 0) << error;
    peer.finish();
    ASSERT_GE(peer.got.size(), 4u);
    EXPECT_EQ(peer.got[2], "RCPT TO:<cy@example.com>");
    EXPECT_EQ(peer.got[3], "RCPT TO:<bob@example.net>");
}

TEST_F(SmtpTest, NoServer) {
    std::string error;
    // No peer is started, so nothing listens on port 25 and the connection is refused.
    EXPECT_EQ(deliver(&error), -1);
    EXPECT_EQ(error, "Unspecified connection error to localhost\n");
    settings("email a@b\nsmtpserver a-very-long-host-name.invalid\n");
    EXPECT_EQ(deliver(&error), -1);
    // The message holds just the first 15 characters of the host name.
    EXPECT_EQ(error, "Unspecified connection error to a-very-long-hos\n");
    EXPECT_EQ(trace.compare(0, 9, "localhost"), 0) << trace; // no '@' in mail_user
}

// ---- the Outbox

class OutboxTest : public SmtpTest {
  protected:
    // The body has a line with a lone dot, which would end the SMTP data early if it were not
    // doubled, and its last line has no newline.
    Composed msg(const char *to, const char *subject, const char *cc = "") {
        return Composed{to, cc, subject, std::string("Body of ") + subject + "\n.\nend"};
    }
    // Returns void because ASSERT_EQ needs that. Each call adds one message at the end of the
    // Outbox.
    void compose(const Composed &m) {
        MailConfig cfg;
        std::string error;
        ASSERT_EQ(append_to_outbox(m, 1766311200, &cfg, &error), 0) << error;
    }
    // Progress callback; data must point to an int, which goes up by one per call.
    static void count(void *data) { ++*(int *)data; }
};

TEST_F(OutboxTest, BothGoToSentInOrder) {
    compose(msg("bob@example.net", "one", "cy@example.com"));
    compose(msg("bob@example.net", "two"));
    // Taken before sending, so that Sent can be compared with it byte for byte: messages move
    // unchanged and in order.
    std::string outbox = get(mail("Outbox"));
    std::vector<Peer_Step> with_cc = accept_all;
    // Adds one more reply and one more line read to the recipient stage, as the first message has
    // a cc and so two RCPT lines.
    with_cc.insert(with_cc.begin() + 5, {send_("250 ok\r\n"), line_()});
    // Each message gets a connection of its own, and the peer plays one script per connection.
    Smtp_Peer peer({with_cc, accept_all});
    std::string error;
    int moved = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(send_outbox(&error, count, &moved, fast), 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "");
    EXPECT_EQ(moved, 2);
    peer.finish();
    EXPECT_EQ(get(mail("Sent")), outbox);
    EXPECT_EQ(get(mail("Outbox")), "");
    // The data: the header lines, the body with its dot doubled, and not
    // the folder's closing line.
    ASSERT_EQ(peer.got.size(), 13u);
    EXPECT_EQ(peer.got[2], "RCPT TO:<cy@example.com>");
    EXPECT_EQ(peer.got[3], "RCPT TO:<bob@example.net>");
    const std::string &data = peer.got[11];
    EXPECT_EQ(data.substr(0, 39), "Content-Type: text/plain;\r\n charset=\"is");
    EXPECT_NE(data.find("\r\nSubject: two\r\n"), std::string::npos);
    // The body was composed without a final newline, yet "end" must be closed by CR LF before the
    // dot line.
    std::string tail = "8bit\r\n\r\nBody of two\r\n..\r\nend\r\n.\r\n";
    EXPECT_EQ(data.substr(data.size() - tail.size()), tail);
}

TEST_F(OutboxTest, SecondRejectedStays) {
    compose(msg("bob@example.net", "one"));
    std::string first = get(mail("Outbox"));
    compose(msg("nobody@example.net", "two"));
    // Composing appends, so the text beyond the length of the first message is exactly the second
    // one.
    std::string second = get(mail("Outbox")).substr(first.size());
    std::vector<Peer_Step> reject = accept_all;
    // Step 10 answers the data, so the refusal comes after the whole message has been sent.
    reject[10] = send_("554 5.7.1 rejected: spam\r\n");
    Smtp_Peer peer({accept_all, reject});
    std::string error;
    testing::internal::CaptureStdout();
    // The result counts the messages sent, 1 here, even though error is set for the other one.
    EXPECT_EQ(send_outbox(&error, nullptr, nullptr, fast), 1);
    testing::internal::GetCapturedStdout();
    // Only the three-digit code is taken off; the 5.7.1 after it is part of the server's text.
    EXPECT_EQ(error, "5.7.1 rejected: spam");
    EXPECT_EQ(get(mail("Sent")), first);
    EXPECT_EQ(get(mail("Outbox")), second);
    FolderList list;
    ASSERT_EQ(load_folder_list("Outbox", &list), 0);
    // The folder list has to agree with the shortened Outbox, not just the file itself.
    EXPECT_EQ(list.lines.size(), 1u);
}

// A separator among a message's header lines (a hand-edited Outbox) ends
// the message there, as the list shows it: one delivery moves one listed
// message to Sent.
TEST_F(OutboxTest, SeparatorAmongTheHeaders) {
    const std::string first =
        "From ann@example.org Mon Dec 21 10:00:00 2026\nTo: bob@example.net\n";
    const std::string rest = "From oops\nSubject: one\n\nbody\n \n"
                             "From ann@example.org Mon Dec 21 11:00:00 2026\nTo: cy@example.com\n"
                             "Subject: two\n\nb2\n \n";
    put(mail("Outbox"), first + rest);
    ASSERT_EQ(write_index("Outbox"), 0);
    Smtp_Peer peer({accept_all});
    std::string error;
    testing::internal::CaptureStdout();
    EXPECT_EQ(send_outbox(&error, nullptr, nullptr, fast), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "error"); // the next message has no recipient
    peer.finish();
    EXPECT_EQ(get(mail("Sent")), first);
    EXPECT_EQ(get(mail("Outbox")), rest);
    FolderList list;
    ASSERT_EQ(load_folder_list("Outbox", &list), 0);
    EXPECT_EQ(list.lines.size(), 2u);
}

TEST_F(OutboxTest, NothingToSend) {
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_EQ(send_outbox(&error, nullptr, nullptr, fast), 0); // no Outbox at all
    testing::internal::GetCapturedStderr();
    put(mail("Outbox"), "");
    EXPECT_EQ(send_outbox(&error, nullptr, nullptr, fast), 0);
    EXPECT_EQ(error, "error");
    // A message without a recipient counts as not sent: the result is 0, as for an empty Outbox.
    compose(msg("", "no recipient"));
    EXPECT_EQ(send_outbox(&error, nullptr, nullptr, fast), 0);
    EXPECT_EQ(error, "error");
}

} // namespace

// Only on a loopback of its own: a fresh network namespace has lo alone.
int main(int argc, char **argv) {
    struct ifaddrs *list = nullptr;
    std::set<std::string> names;
    if (getifaddrs(&list) == 0) {
        // getifaddrs() gives an entry per address, so lo can occur several times; the set folds
        // these into one name.
        for (struct ifaddrs *i = list; i; i = i->ifa_next) names.insert(i->ifa_name);
        freeifaddrs(list);
    }
    // If getifaddrs() failed the set is empty and also differs from {"lo"}, so the doubtful case
    // refuses as well. The check comes before googletest starts, so no test can open a port first.
    if (names != std::set<std::string>{"lo"}) {
        fprintf(stderr, "refusing to run outside a fresh network namespace (net_test.sh)\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
