// smtp.cpp - the Outbox reader and the SMTP client.
#include "smtp.h"

#include <cstdio>
#include <ctime>

#include <orglib/clock.h>

#include "asyncsocket.h"
#include "config.h"
#include "folders.h"
#include "lines.h"

// A line without its line end.
static std::string bare(const LineReader &r) {
    // Every trailing CR and LF goes, so a line stored with either ending gets exactly one "\r\n"
    // when the caller appends it.
    std::string text(r.line, r.len);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

int first_outbox_message(const char *path, OutboxMessage *m) {
    *m = OutboxMessage();
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    LineReader r(f);
    int phase = 0;
    bool found = false;
    std::string last_body_line;
    size_t last_body_at = 0;
    while (r.next()) {
        if (phase == 0) {
            if (r.begins("From ")) {
                m->start = r.start;
                phase = 1;
                found = true;
            }
        } else if (r.begins("From ")) {
            // A separator ends the message wherever it stands, as the
            // folder's index counts it: also among the header lines of a
            // damaged or hand-edited Outbox.
            m->end = r.start;
            break;
        } else if (phase == 1) {
            if (r.empty()) {
                phase = 2;
                continue;
            }
            std::string line = bare(r);
            if (r.begins("To: ")) m->to += line.substr(4);
            if (r.begins("Cc: ")) {
                m->cc += line.substr(4);
                m->has_cc = true;
            }
            m->headers += line + "\r\n";
        } else {
            last_body_at = m->body.size();
            last_body_line = bare(r);
            m->body += last_body_line + "\r\n";
        }
    }
    fclose(f);
    // The line of one blank that closes each stored message is the
    // folder's, not the writer's.
    if (phase == 2 && last_body_line == " " && last_body_at + 3 == m->body.size())
        m->body.resize(last_body_at);
    return found ? 1 : 0;
}

// For "Ann <a@x>", lt is 4 and gt is 8, so substr(5, 3) gives "a@x". A '<' with no '>' after it
// falls through to the trimming below.
std::string smtp_address(const std::string &value) {
    size_t lt = value.find('<');
    if (lt != std::string::npos) {
        size_t gt = value.find('>', lt);
        if (gt != std::string::npos) return value.substr(lt + 1, gt - lt - 1);
    }
    size_t a = value.find_first_not_of(" \t");
    // A value of nothing but blanks gives "", which send_outbox takes as a missing recipient.
    if (a == std::string::npos) return "";
    size_t b = value.find_last_not_of(" \t");
    return value.substr(a, b - a + 1);
}

// Lines that begin with a dot get another one (RFC 5321 4.5.2), so a lone
// "." of the text cannot end the data early.
static std::string dot_stuffed(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); i++) {
        // The start of the text counts as the start of a line too: ".a\n.b" becomes "..a\n..b".
        if ((i == 0 || text[i - 1] == '\n') && text[i] == '.') out += '.';
        out += text[i];
    }
    return out;
}

// The reply's text after its code and the character behind it.
static std::string reply_text(const std::string &line) {
    std::string text = line.size() > 4 ? line.substr(4) : line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

static bool code_is(const std::string &reply, const char *code) {
    return reply.compare(0, 3, code) == 0;
}

// Whether a reply lets the exchange go on from the state it answers.
static bool reply_fits(SmtpState state, const std::string &reply) {
    switch (state) {
    case SMTP_GREETING: return reply[0] == '2';
    case SMTP_HELO: return code_is(reply, "250");
    case SMTP_MAIL:
    case SMTP_RCPT: return code_is(reply, "250") || code_is(reply, "251");
    case SMTP_DATA: return code_is(reply, "354");
    case SMTP_SENT: return code_is(reply, "250");
    case SMTP_QUIT: return true;
    }
    return true;
}

SmtpAction smtp_step(SmtpExchange *x, const std::string &reply) {
    SmtpAction a;
    if (x->state == SMTP_HELO && code_is(reply, "220")) return a; // a further greeting line
    if (!reply_fits(x->state, reply)) {
        // An error reply ends the exchange politely; its text is what the
        // user is shown.
        x->kept = reply_text(reply);
        a.send = "QUIT\r\n";
        a.trace = "SENDQUIT\r\n";
        x->state = SMTP_QUIT;
        return a;
    }
    switch (x->state) {
    case SMTP_GREETING:
        a.send = "HELO " + x->domain + "\r\n";
        a.trace = "SEND" + a.send;
        x->state = SMTP_HELO;
        break;
    case SMTP_HELO:
        a.send = "MAIL FROM:<" + x->from + ">\r\n";
        a.trace = "SEND" + a.send;
        x->state = SMTP_MAIL;
        break;
    case SMTP_MAIL:
        // The copy recipient first, then the recipient.
        if (x->has_cc) {
            a.send = "RCPT TO:<" + x->copy + ">\r\n";
            a.trace = "SENDcc" + a.send;
            x->has_cc = false;
        } else {
            a.send = "RCPT TO:<" + x->rcpt + ">\r\n";
            a.trace = "SEND" + a.send;
            x->state = SMTP_RCPT;
        }
        break;
    case SMTP_RCPT:
        a.send = "DATA\r\n";
        a.trace = "SENDDATA\r\n";
        x->state = SMTP_DATA;
        break;
    case SMTP_DATA:
        a.send = dot_stuffed(x->headers + "\r\n" + x->body) + ".\r\n";
        // Each text as far as a C string goes.
        a.trace = std::string("ENVEL") + x->headers.c_str() + "ENDENVEL" + "MSG" + x->body.c_str() +
                  "ENDMSG" + "SEND\r\n.\r\n";
        x->state = SMTP_SENT;
        break;
    case SMTP_SENT:
        x->delivered = true;
        a.send = "QUIT\r\n";
        a.trace = "SENDQUIT\r\n";
        x->state = SMTP_QUIT;
        break;
    case SMTP_QUIT: a.close = true; break;
    }
    return a;
}

int smtp_deliver(const std::string &to, const std::string &cc, const std::string &headers,
                 const std::string &body, bool has_cc, std::string *error,
                 const SmtpOptions &options) {
    error->clear();
    MailConfig config;
    std::string path = config_path();
    read_config(path.c_str(), &config);
    asyncsocket conn(1);
    conn.connect_to(config.get(CFG_SMTPSERVER).c_str(), options.port);
    std::string host = conn.host;

    SmtpExchange x;
    x.domain = "localhost";
    size_t at = config.get(CFG_MAIL_USER).find('@');
    if (at != std::string::npos && at + 1 < config.get(CFG_MAIL_USER).size())
        x.domain = config.get(CFG_MAIL_USER).substr(at + 1, 127);
    fputs(x.domain.c_str(), stdout);
    x.from = smtp_address(config.get(CFG_EMAIL));
    x.rcpt = smtp_address(to);
    x.copy = smtp_address(cc);
    x.headers = headers;
    x.body = body;
    x.has_cc = has_cc;

    char line[255];
    // Each reply has max_timeouts waits of timeout seconds to arrive whole,
    // however it trickles: bytes and continuation lines that come within
    // them do not make them longer. The clock starts again only when a
    // reply moved the exchange on or more of our own data went out.
    const long long budget = (long long)options.timeout * options.max_timeouts * 1000;
    long long since = monotonic_ms();
    int sent = conn.sent_total;
    for (;;) {
        long long left = budget - (monotonic_ms() - since);
        int wait = left <= 0 ? 0 : (int)((left + 999) / 1000);
        if (wait > options.timeout) wait = options.timeout;
        int r = conn.read_line(line, sizeof line, wait, 0, 0);
        if (r < 0) break;
        printf("[smtp] state=%02x\n", x.state);
        if (conn.sent_total != sent) {
            sent = conn.sent_total;
            since = monotonic_ms();
        }
        std::string reply = r == AS_LINE ? std::string(line, conn.line_length) : "";
        if (r == AS_LINE) printf("[smtp] %s\n", line);
        // A line "ddd-text" continues a reply; its last line decides.
        SmtpAction a;
        if (r == AS_LINE && !(reply.size() >= 4 && reply[3] == '-')) a = smtp_step(&x, reply);
        if (a.send.empty() && !a.close) {
            // No reply yet, or a line the exchange passes over (a further
            // greeting). After QUIT nothing more is needed from the server.
            if (x.state == SMTP_QUIT && r != AS_LINE) break;
            if (monotonic_ms() - since >= budget) {
                *error = "Connection to " + host + " timed out";
                fflush(stdout);
                return -1;
            }
            continue;
        }
        since = monotonic_ms();
        if (!a.send.empty()) conn.send_text(a.send.c_str(), 1);
        fwrite(a.trace.data(), 1, a.trace.size(), stdout);
        if (a.close) conn.close_socket();
    }
    fflush(stdout);
    if (x.delivered) return 0;
    *error = x.kept.empty() ? "Unspecified connection error to " + host + "\n" : x.kept;
    return -1;
}

int send_outbox(std::string *error, void (*moved)(void *), void *data, const SmtpOptions &options) {
    error->clear();
    std::string path = folder_path("Outbox");
    int sent = 0;
    for (;;) {
        OutboxMessage m;
        int r = first_outbox_message(path.c_str(), &m);
        if (r < 0) {
            error_opening(path);
            break;
        }
        if (r == 0) {
            if (sent == 0) *error = "error";
            break;
        }
        if (smtp_address(m.to).empty()) {
            *error = "error";
            break;
        }
        if (smtp_deliver(m.to, m.cc, m.headers, m.body, m.has_cc, error, options) < 0) break;
        // A message that went but stays in the Outbox would go again with
        // the next pass, and again.
        if (move_message("Outbox", "Sent", m.start, m.end) < 0) {
            *error = "The message was sent but could not be moved to Sent!";
            sent++;
            break;
        }
        sent++;
        if (moved) moved(data);
    }
    return sent;
}
