// partner.h - the conversation with the desktop sync partner.
//
// One TCP connection to port 1228 of the PPP peer. Every number on the wire
// is unsigned and big-endian. The device opens with 0x8800, the partner
// answers the word 1, the device sends its registration record, the
// partner answers 0x0080 (accepted), 0x8000 (not registered) or anything
// else (failed). From then on the device sends single command words and the
// partner sends messages: flags (16 bits), length (16 bits), text.
//
// PartnerConn runs that on a non-blocking socket, so the window never
// waits for the partner: the caller watches fd() (for writing while
// wants_write(), else for reading) and calls step() when it is ready, and
// gives up a stage that takes too long with expire(). No toolkit calls.
#pragma once

#include <harbel/settings.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    PARTNER_PORT = 1228,
    CMD_REGISTER = 0x8800,
    CMD_ACTION = 0x8200, // plus the action number 0-3
    CMD_HANGUP = 0x8400,
    CMD_8100 = 0x8100,
    ANSWER_YES = 0x0080,
    ANSWER_NO = 0x0040,
    VERDICT_ACCEPTED = 0x0080,
    VERDICT_NOT_REGISTERED = 0x8000,
};

// Flag bits of a partner message.
enum {
    MSG_RUNNING = 0x0001,
    MSG_END = 0x0002,
    MSG_RESULT = 0x000C, // with MSG_END: 1 aborted, 2 completed
    MSG_QUESTION = 0x0010,
    MSG_KEEP_TEXT = 0x0040,
    MSG_KEEP_PROGRESS = 0x0080,
};

// Longest registration text: desktop_home, "::", zu_module.
enum { REGISTRATION_TEXT_MAX = 2047 };

// The registration record for the keys of ~/.vlb_info: id, desktop_uid,
// desktop_gid (decimal, as 32-bit big-endian), then desktop_home "::"
// zu_module and the bytes 0x17 0x06 0x00. An empty id stands for an
// unregistered device: "/tmp" and "default" replace the two texts.
// Returns 0 with out set, or -1 when the text exceeds
// REGISTRATION_TEXT_MAX.
int registration_record(const SettingsMap &info, std::string &out);

struct PartnerMessage {
    uint16_t flags = 0;
    bool has_text = false; // the length was not 0
    std::string text;      // up to the first 0x1F byte
};

// Cuts partner messages out of a byte stream, however the bytes were split
// or merged on the way.
class MessageReader {
  public:
    void feed(const char *data, size_t len) { buf_.append(data, len); }
    // 1 with msg set when a whole message is buffered, else 0.
    int next(PartnerMessage &msg);
    // Bytes fed but not yet taken.
    size_t pending() const { return buf_.size() - pos_; }

  private:
    std::string buf_;
    size_t pos_ = 0;
};

// What a message asks of the window.
struct MessageEffect {
    enum Kind { END, QUESTION, STATUS } kind = STATUS;
    int result = 0;        // END: 1 aborted, 2 completed, 0 neither
    bool running = false;  // STATUS: a run is in progress
    int tenths = -1;       // STATUS: progress 0-9, -1 leaves the bar
    bool set_text = false; // STATUS: show the text (empty when none)
};
MessageEffect message_effect(uint16_t flags);

// The programs an end message names: its text split at ':', empty entries
// left out, and so are entries of 1024 characters or more (no path is that
// long); at most REFRESH_MAX entries are taken.
enum { REFRESH_MAX = 32 };
std::vector<std::string> refresh_entries(const std::string &text);

class PartnerConn {
  public:
    enum State { CLOSED, CONNECTING, WAIT_HELLO, WAIT_VERDICT, REGISTERED };
    enum Event { EV_NONE, EV_REGISTERED, EV_FAILED, EV_MESSAGE, EV_CLOSED };
    // Why EV_FAILED came: the connection failed (errno in err), the partner
    // refused, failed the authentication, does not know the device, or a
    // stage timed out (expire()).
    enum Failure { FAIL_CONNECT = 1, FAIL_REFUSED, FAIL_AUTH, FAIL_NOT_REGISTERED, FAIL_TIMEOUT };

    PartnerConn() = default;
    PartnerConn(const PartnerConn &) = delete;
    PartnerConn &operator=(const PartnerConn &) = delete;
    ~PartnerConn() { close(); }

    // Starts connecting to addr (network byte order) and port; record is
    // sent once the partner has said hello. Returns 0, or -1 with errno
    // when no socket could be made (nothing is open then).
    int open(uint32_t addr, uint16_t port, const std::string &record);
    // Closes the socket (if any); state CLOSED.
    void close();

    int fd() const { return fd_; }
    State state() const { return state_; }
    bool is_open() const { return fd_ >= 0; }
    // True while the caller should wait for the socket to be writable.
    bool wants_write() const { return state_ == CONNECTING || !out_.empty(); }

    // Does what the socket allows and reports the first thing that came
    // of it. EV_MESSAGE fills msg; call step() again until EV_NONE, since
    // several messages may have come in one read. EV_FAILED (failure in
    // why, errno in err) and EV_CLOSED (end of file or a receive error,
    // errno in err, 0 for end of file) leave the connection closed.
    Event step(PartnerMessage &msg, int &why, int &err);
    // The current stage took too long: closes and gives EV_FAILED with
    // FAIL_TIMEOUT while connecting or registering, EV_NONE otherwise.
    Event expire(int &why);

    // Queues a command word and writes what the socket takes. Returns 1
    // when the connection is registered (the word will go out), else 0.
    int send_word(uint16_t word);

  private:
    int flush();
    int receive(int &err); // 1 bytes came, 0 none, -1 end or error
    int take_word(uint16_t &w);

    int fd_ = -1;
    int connect_errno_ = 0; // connect() failed at once
    State state_ = CLOSED;
    std::string record_;
    std::string out_;
    std::string in_; // registration answers
    MessageReader reader_;
};
