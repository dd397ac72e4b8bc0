// smtp_step_test.cpp - the SMTP exchange's steps, reply by reply, without a socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtp.h"

namespace {

SmtpExchange exchange(bool has_cc) {
    SmtpExchange x;
    x.domain = "example.org";
    x.from = "ann@example.org";
    x.rcpt = "bob@example.net";
    x.copy = "cy@example.com";
    x.headers = "Subject: s\r\n";
    x.body = ".\r\nb\r\n";
    x.has_cc = has_cc;
    return x;
}

struct StepCase {
    const char *name;
    bool has_cc;
    std::vector<std::string> replies;
    std::vector<std::string> sent; // what each reply makes go out
    SmtpState state;               // at the end
    bool delivered;
    const char *kept;
};

TEST(SmtpStep, Dialogues) {
    const StepCase cases[] = {
        {"accepted",
         false,
         {"220 hi\r\n", "250 hello\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n",
          "221 bye\r\n"},
         {"HELO example.org\r\n", "MAIL FROM:<ann@example.org>\r\n",
          "RCPT TO:<bob@example.net>\r\n", "DATA\r\n", "Subject: s\r\n\r\n..\r\nb\r\n.\r\n",
          "QUIT\r\n", ""},
         SMTP_QUIT,
         true,
         ""},
        {"copy recipient first, a second greeting line, 251",
         true,
         {"220 hi\r\n", "220 more\r\n", "250 hello\r\n", "250 ok\r\n", "251 ok\r\n", "251 ok\r\n"},
         {"HELO example.org\r\n", "", "MAIL FROM:<ann@example.org>\r\n",
          "RCPT TO:<cy@example.com>\r\n", "RCPT TO:<bob@example.net>\r\n", "DATA\r\n"},
         SMTP_DATA,
         false,
         ""},
        {"greeting refused", false, {"554 go away\r\n"}, {"QUIT\r\n"}, SMTP_QUIT, false, "go away"},
        {"recipient refused",
         false,
         {"220 hi\r\n", "250 hello\r\n", "250 ok\r\n", "550 No such user here\r\n"},
         {"HELO example.org\r\n", "MAIL FROM:<ann@example.org>\r\n",
          "RCPT TO:<bob@example.net>\r\n", "QUIT\r\n"},
         SMTP_QUIT,
         false,
         "No such user here"},
        {"data refused after it went",
         false,
         {"220 hi\r\n", "250 hello\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n",
          "552 too big\r\n"},
         {"HELO example.org\r\n", "MAIL FROM:<ann@example.org>\r\n",
          "RCPT TO:<bob@example.net>\r\n", "DATA\r\n", "Subject: s\r\n\r\n..\r\nb\r\n.\r\n",
          "QUIT\r\n"},
         SMTP_QUIT,
         false,
         "too big"},
    };
    for (const StepCase &c : cases) {
        SmtpExchange x = exchange(c.has_cc);
        std::vector<std::string> sent;
        for (const std::string &reply : c.replies) sent.push_back(smtp_step(&x, reply).send);
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(x.state, c.state) << c.name;
        EXPECT_EQ(x.delivered, c.delivered) << c.name;
        EXPECT_EQ(x.kept, c.kept) << c.name;
    }
}

// The echo of each command on standard output, and the close after QUIT.
TEST(SmtpStep, TraceAndClose) {
    SmtpExchange x = exchange(true);
    const char *replies[] = {"220 hi\r\n", "250 hello\r\n", "250 ok\r\n",    "250 ok\r\n",
                             "250 ok\r\n", "354 go\r\n",    "250 queued\r\n"};
    std::string trace;
    for (const char *reply : replies) {
        SmtpAction a = smtp_step(&x, reply);
        EXPECT_FALSE(a.close) << reply;
        trace += a.trace;
    }
    EXPECT_EQ(trace, "SENDHELO example.org\r\nSENDMAIL FROM:<ann@example.org>\r\n"
                     "SENDccRCPT TO:<cy@example.com>\r\nSENDRCPT TO:<bob@example.net>\r\n"
                     "SENDDATA\r\nENVELSubject: s\r\nENDENVELMSG.\r\nb\r\nENDMSGSEND\r\n.\r\n"
                     "SENDQUIT\r\n");
    SmtpAction last = smtp_step(&x, "221 bye\r\n");
    EXPECT_TRUE(last.close);
    EXPECT_EQ(last.send, "");
    EXPECT_EQ(x.state, SMTP_QUIT);
}

} // namespace
