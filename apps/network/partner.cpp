// partner.cpp - registration record, message framing and the connection.
#include "partner.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Carries the conversation with the sync partner, from the first connect to the exchange of
// commands and messages. step() moves a connection through CONNECTING, WAIT_HELLO and WAIT_VERDICT
// to REGISTERED, reporting at most one event per call, and closes the socket before it reports a
// failure. Outgoing bytes wait in out_ until flush() has sent them; incoming ones collect in in_
// during registration and in the MessageReader afterwards. The free functions do no I/O: they
// build the record that open() stores and interpret the messages that step() hands out.
static void put32(std::string &out, uint32_t v) {
    out += (char)(v >> 24);
    out += (char)(v >> 16);
    out += (char)(v >> 8);
    out += (char)v;
}

static uint32_t key_number(const SettingsMap &info, const char *key) {
    // An empty or non-numeric value gives 0, so a device with an empty id sends id 0.
    return (uint32_t)strtol(settings_get(info, key).c_str(), nullptr, 10);
}

int registration_record(const SettingsMap &info, std::string &out) {
    bool unregistered = settings_get(info, "id").empty();
    std::string text =
        (unregistered ? std::string("/tmp") : settings_get(info, "desktop_home")) +
        "::" + (unregistered ? std::string("default") : settings_get(info, "zu_module"));
    if (text.size() > REGISTRATION_TEXT_MAX) return -1;
    out.clear();
    put32(out, key_number(info, "id"));
    put32(out, key_number(info, "desktop_uid"));
    put32(out, key_number(info, "desktop_gid"));
    out += text;
    out += std::string("\x17\x06\x00", 3);
    return 0;
}

int MessageReader::next(PartnerMessage &msg) {
    size_t avail = buf_.size() - pos_;
    if (avail < 4) return 0;
    const unsigned char *h = (const unsigned char *)buf_.data() + pos_;
    size_t len = (size_t)h[2] << 8 | h[3];
    // Nothing is consumed until the whole message is here. Header bytes 00 01 00 05 need 9 bytes
    // buffered; with 8, the same header is read again on the next call.
    if (avail < 4 + len) return 0;
    msg.flags = (uint16_t)(h[0] << 8 | h[1]);
    msg.has_text = len != 0;
    msg.text.assign(buf_, pos_ + 4, len);
    size_t cut = msg.text.find('\x1f');
    if (cut != std::string::npos) msg.text.erase(cut);
    // The full wire length is skipped, including what was cut at 0x1F, so the next header is
    // found.
    pos_ += 4 + len;
    // Drop what was taken once it is most of the buffer.
    if (pos_ > 4096 && pos_ * 2 > buf_.size()) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    return 1;
}

MessageEffect message_effect(uint16_t flags) {
    MessageEffect e;
    if (flags & MSG_END) {
        e.kind = MessageEffect::END;
        // 0x000A gives 8 >> 2 = 2, completed; both result bits set give 3, which becomes 0.
        int r = (flags & MSG_RESULT) >> 2;
        e.result = r == 1 || r == 2 ? r : 0;
    } else if (flags & MSG_QUESTION) {
        e.kind = MessageEffect::QUESTION;
    } else {
        e.kind = MessageEffect::STATUS;
        e.running = flags & MSG_RUNNING;
        // The high byte modulo 10: 0x0701 gives 7, 0x0C01 gives 2.
        if (!(flags & MSG_KEEP_PROGRESS)) e.tenths = (flags >> 8) % 10;
        e.set_text = !(flags & MSG_KEEP_TEXT);
    }
    return e;
}

std::vector<std::string> refresh_entries(const std::string &text) {
    std::vector<std::string> out;
    std::string t = text.substr(0, text.find('\x1f'));
    size_t start = 0;
    while (start <= t.size() && out.size() < REFRESH_MAX) {
        size_t colon = t.find(':', start);
        size_t end = colon == std::string::npos ? t.size() : colon;
        // "/a::/b:" gives "/a" and "/b"; the empty entries are stepped over.
        if (end > start && end - start < 1024) out.push_back(t.substr(start, end - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

int PartnerConn::open(uint32_t addr, uint16_t port, const std::string &record) {
    close();
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    fd_ = s;
    record_ = record;
    out_.clear();
    in_.clear();
    // A fresh reader keeps half a message of the previous connection from being joined to the new
    // stream.
    reader_ = MessageReader();
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = addr;
    state_ = CONNECTING;
    if (connect(s, (struct sockaddr *)&sa, sizeof sa) != 0 && errno != EINPROGRESS) {
        // Reported by the first step(), like a connection refused later.
        int e = errno;
        connect_errno_ = e;
    }
    return 0;
}

void PartnerConn::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = CLOSED;
    out_.clear();
    in_.clear();
    connect_errno_ = 0;
}

int PartnerConn::flush() {
    while (!out_.empty()) {
        // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
        // SIGPIPE.
        ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, (size_t)n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The rest stays in out_, which keeps wants_write() true until a later flush sends it.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;
    }
    return 0;
}

// A command word as it goes on the wire: big-endian.
static std::string word_bytes(uint16_t word) {
    return {(char)(word >> 8), (char)word};
}

int PartnerConn::send_word(uint16_t word) {
    // Commands mean something only to a partner that took the record.
    if (fd_ < 0 || state_ != REGISTERED) return 0;
    out_ += word_bytes(word);
    // A failed write shows up as end of file or an error at the next
    // receive.
    flush();
    return 1;
}

int PartnerConn::receive(int &err) {
    char buf[4096];
    ssize_t n;
    do n = recv(fd_, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        if (state_ == REGISTERED)
            reader_.feed(buf, (size_t)n);
        else
            in_.append(buf, (size_t)n);
        return 1;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    err = n == 0 ? 0 : errno;
    return -1;
}

int PartnerConn::take_word(uint16_t &w) {
    if (in_.size() < 2) return 0;
    w = (uint16_t)((unsigned char)in_[0] << 8 | (unsigned char)in_[1]);
    in_.erase(0, 2);
    return 1;
}

PartnerConn::Event PartnerConn::step(PartnerMessage &msg, int &why, int &err) {
    why = 0;
    err = 0;
    if (fd_ < 0) return EV_NONE;
    if (state_ == CONNECTING) {
        int e = connect_errno_;
        socklen_t len = sizeof e;
        if (!e && getsockopt(fd_, SOL_SOCKET, SO_ERROR, &e, &len) != 0) e = errno;
        if (e == EINPROGRESS || e == EALREADY) return EV_NONE;
        if (e) {
            close();
            why = FAIL_CONNECT;
            err = e;
            return EV_FAILED;
        }
        // Connected once the peer's address is known.
        struct sockaddr_in peer;
        socklen_t plen = sizeof peer;
        if (getpeername(fd_, (struct sockaddr *)&peer, &plen) != 0) return EV_NONE;
        state_ = WAIT_HELLO;
        out_ = word_bytes(CMD_REGISTER);
    }
    if (flush() != 0) {
        err = errno;
        bool registered = state_ == REGISTERED;
        close();
        if (registered) return EV_CLOSED;
        why = FAIL_CONNECT;
        return EV_FAILED;
    }
    if (state_ == REGISTERED && reader_.next(msg)) return EV_MESSAGE;

    int got = receive(err);
    if (got < 0) {
        State was = state_;
        close();
        if (was == REGISTERED) return EV_CLOSED;
        // The partner hung up before it answered: no answer 1 is a
        // refusal, no verdict a failed authentication.
        why = was == WAIT_VERDICT ? FAIL_AUTH : FAIL_REFUSED;
        return EV_FAILED;
    }
    uint16_t w;
    if (state_ == WAIT_HELLO && take_word(w)) {
        if (w != 1) {
            close();
            why = FAIL_REFUSED;
            return EV_FAILED;
        }
        state_ = WAIT_VERDICT;
        out_ += record_;
        if (flush() != 0) {
            err = errno;
            close();
            why = FAIL_CONNECT;
            return EV_FAILED;
        }
    }
    if (state_ == WAIT_VERDICT && take_word(w)) {
        if (w != VERDICT_ACCEPTED) {
            close();
            why = w == VERDICT_NOT_REGISTERED ? FAIL_NOT_REGISTERED : FAIL_AUTH;
            return EV_FAILED;
        }
        state_ = REGISTERED;
        // Bytes that came with the verdict are the first messages.
        reader_.feed(in_.data(), in_.size());
        in_.clear();
        flush();
        return EV_REGISTERED;
    }
    if (state_ == REGISTERED && reader_.next(msg)) return EV_MESSAGE;
    return EV_NONE;
}

PartnerConn::Event PartnerConn::expire(int &why) {
    // Once registered, the partner may stay silent without being timed out; why is set only along
    // with EV_FAILED.
    if (fd_ < 0 || state_ == REGISTERED) return EV_NONE;
    close();
    why = FAIL_TIMEOUT;
    return EV_FAILED;
}
