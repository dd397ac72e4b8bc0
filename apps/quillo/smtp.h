// smtp.h - sending the Outbox over SMTP, one message at a time, each
// delivered message moved to Sent.
#pragma once

#include <string>

// One message of the Outbox as it goes out: the recipient and copy
// recipient addresses, the header and body lines each ended by CR LF, and
// where the message lies in the folder.
struct OutboxMessage {
    std::string to, cc, headers, body;
    bool has_cc = false;
    long start = 0, end = 0; // end 0: the message runs to the end
};

// Reads the first message of the folder at path into *m. Returns 1, 0 when
// the folder holds none, -1 when it cannot be opened.
int first_outbox_message(const char *path, OutboxMessage *m);

// The bare address of a To or Cc value: what stands between '<' and '>'
// when there is such a pair, else the value without surrounding blanks.
std::string smtp_address(const std::string &value);

// What the program uses; tests shorten the waits.
struct SmtpOptions {
    int port = 25;
    int timeout = 10;     // seconds one wait for a reply may take
    int max_timeouts = 4; // a reply must be whole within this many waits
};

// The states of one SMTP exchange, each named after what it waits for a
// reply to; the numbers are those of the trace.
enum SmtpState {
    SMTP_GREETING = 1, // the greeting; HELO follows
    SMTP_HELO = 2,     // HELO; MAIL FROM follows
    SMTP_MAIL = 3,     // MAIL FROM (or the copy's RCPT TO); RCPT TO follows
    SMTP_RCPT = 4,     // RCPT TO; DATA follows
    SMTP_DATA = 5,     // DATA; the message follows
    SMTP_SENT = 6,     // the message; QUIT follows
    SMTP_QUIT = 7,     // QUIT, or an error reply; the connection closes
};

// What one exchange sends and where it stands.
struct SmtpExchange {
    std::string domain, from, rcpt, copy; // HELO, MAIL FROM, RCPT TO
    std::string headers, body;            // lines ended by CR LF
    bool has_cc = false;                  // a copy recipient is still to go
    SmtpState state = SMTP_GREETING;
    bool delivered = false; // the message was accepted
    std::string kept;       // the text of an error reply
};

// What to do after a reply.
struct SmtpAction {
    std::string send;   // to send now (empty: nothing)
    std::string trace;  // its echo on standard output
    bool close = false; // close the connection
};

// Takes one final reply line (continuation lines are not handed in) in the
// exchange's state and moves it on: what goes out next, or QUIT with the
// reply's text kept when it is an error. An action that sends nothing and
// does not close leaves the state as it was (a further greeting line). No
// socket is involved.
SmtpAction smtp_step(SmtpExchange *x, const std::string &reply);

// One SMTP exchange with the server of ~/.quillo (smtpserver), HELO with
// the domain of mail_user, the sender email. Returns 0 only when the server
// answered the data with 250; otherwise -1 with *error the server's text
// or "Unspecified connection error to <host>\n" or "Connection to <host>
// timed out". A trace goes to standard output.
int smtp_deliver(const std::string &to, const std::string &cc, const std::string &headers,
                 const std::string &body, bool has_cc, std::string *error,
                 const SmtpOptions &options = SmtpOptions());

// Sends every message of the Outbox, moving each delivered one to Sent and
// calling moved(data) after each move. Stops at the first failure with
// *error set ("error" for a message without recipient or an empty
// Outbox); *error stays empty otherwise. Returns the number of messages
// that went.
int send_outbox(std::string *error, void (*moved)(void *), void *data,
                const SmtpOptions &options = SmtpOptions());
