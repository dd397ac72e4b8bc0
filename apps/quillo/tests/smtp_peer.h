// smtp_peer.h - a scripted SMTP peer on 127.0.0.1:25 of the test's own network
// namespace: for each connection it plays one script of steps and records
// what the client sent. It covers what real servers do rarely: greetings
// over several lines, silence, replies in pieces, a close mid-dialogue.
#pragma once

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct Peer_Step {
    enum Kind { SEND, LINE, DATA, SLEEP, CLOSE, DRAIN } kind;
    std::string text; // SEND: bytes to send
    int ms = 0;       // SLEEP
};

inline Peer_Step send_(const std::string &t) {
    return {Peer_Step::SEND, t, 0};
}
inline Peer_Step line_() {
    return {Peer_Step::LINE, "", 0};
}
inline Peer_Step data_() {
    return {Peer_Step::DATA, "", 0};
}
inline Peer_Step sleep_(int ms) {
    return {Peer_Step::SLEEP, "", ms};
}
inline Peer_Step close_() {
    return {Peer_Step::CLOSE, "", 0};
}
// Reads until the client closes (at most 5 s), recording each line.
inline Peer_Step drain_() {
    return {Peer_Step::DRAIN, "", 0};
}

class Smtp_Peer {
  public:
    std::vector<std::string> got; // lines without CR LF; the data whole
    int listener = -1;
    int rcvbuf = 0; // > 0: the accepted socket's receive buffer

    // Listens at once; scripts run one per accepted connection.
    explicit Smtp_Peer(std::vector<std::vector<Peer_Step>> scripts, int port = 25)
        : scripts_(std::move(scripts)) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, (struct sockaddr *)&a, sizeof a) < 0 || listen(listener, 4) < 0) {
            close(listener);
            listener = -1;
            return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Smtp_Peer() { finish(); }
    // Waits until every script ran.
    void finish() {
        if (thread_.joinable()) thread_.join();
        if (listener >= 0) close(listener);
        listener = -1;
    }

  private:
    std::vector<std::vector<Peer_Step>> scripts_;
    std::thread thread_;
    std::string held_;

    // One line up to CR LF (or what came before the close).
    bool read_until(int fd, const std::string &end, std::string *out) {
        for (;;) {
            size_t at = held_.find(end);
            if (at != std::string::npos) {
                *out = held_.substr(0, at);
                held_.erase(0, at + end.size());
                return true;
            }
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            char buf[4096];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) return false;
            held_.append(buf, n);
        }
    }
    void run() {
        for (auto &script : scripts_) {
            struct pollfd p = {listener, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) return;
            int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            if (rcvbuf > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
            held_.clear();
            std::string text;
            bool open = true;
            for (const Peer_Step &s : script) {
                if (!open) break;
                switch (s.kind) {
                case Peer_Step::SEND:
                    if (send(fd, s.text.data(), s.text.size(), MSG_NOSIGNAL) < 0) open = false;
                    break;
                case Peer_Step::LINE:
                    if (read_until(fd, "\r\n", &text))
                        got.push_back(text);
                    else
                        got.push_back("<closed>");
                    break;
                case Peer_Step::DATA:
                    if (read_until(fd, "\r\n.\r\n", &text))
                        got.push_back(text + "\r\n.\r\n");
                    else
                        got.push_back("<closed>");
                    break;
                case Peer_Step::SLEEP: usleep(s.ms * 1000); break;
                case Peer_Step::CLOSE: open = false; break;
                case Peer_Step::DRAIN:
                    while (read_until(fd, "\r\n", &text)) got.push_back(text);
                    open = false;
                    break;
                }
            }
            close(fd);
        }
    }
};
