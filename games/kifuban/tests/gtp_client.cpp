// gtp_client.cpp - a GNU Go child spoken to over GTP on a pipe pair.
#include "gtp_client.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

GtpClient::GtpClient(const std::vector<std::string> &args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<const char *> argv = {"gnugo", "--mode", "gtp"};
        for (auto &a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv("/usr/games/gnugo", (char **)argv.data());
        _exit(127);
    }
    // The parent must drop its copy of the child's write end, or read() in cmd() would never see
    // end of file after the child exits.
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    pid_ = pid;
}

GtpClient::~GtpClient() {
    if (pid_ <= 0) return;
    cmd("quit");
    close(to_);
    close(from_);
    int st;
    waitpid(pid_, &st, 0);
}

std::string GtpClient::cmd(const std::string &line, bool *failed) {
    if (failed) *failed = true;
    std::string l = line + "\n";
    if (write(to_, l.data(), l.size()) != (ssize_t)l.size()) return "";
    // An answer ends with an empty line.
    for (;;) {
        size_t end = buf_.find("\n\n");
        if (end != std::string::npos) {
            std::string ans = buf_.substr(0, end);
            buf_.erase(0, end + 2);
            // GTP starts a good answer with = and an error with ?, so anything but = counts as
            // failed.
            bool bad = ans.empty() || ans[0] != '=';
            if (failed) *failed = bad;
            size_t b = ans.find_first_not_of("=? \t", 0);
            ans = b == std::string::npos ? "" : ans.substr(b);
            while (!ans.empty() && (ans.back() == ' ' || ans.back() == '\n')) ans.pop_back();
            return bad ? "" : ans;
        }
        char tmp[4096];
        ssize_t n = read(from_, tmp, sizeof tmp);
        if (n <= 0) return "";
        buf_.append(tmp, (size_t)n);
    }
}

std::string GtpClient::vertex(int x, int y, int size) {
    // GTP columns skip the letter I: x = 7 is H and x = 8 is J. Rows count from the bottom, so y =
    // 0 on 9 lines is row 9.
    char col = (char)('A' + x + (x >= 8 ? 1 : 0));
    return std::string(1, col) + std::to_string(size - y);
}

bool GtpClient::parse_vertex(const std::string &v, int size, int *x, int *y) {
    if (v.size() < 2 || !isalpha((unsigned char)v[0])) return false;
    char c = (char)toupper((unsigned char)v[0]);
    if (c == 'I') return false;
    int col = c - 'A' - (c > 'I' ? 1 : 0);
    int row = atoi(v.c_str() + 1);
    if (col < 0 || col >= size || row < 1 || row > size) return false;
    *x = col;
    *y = size - row;
    return true;
}
