// gtp_client.h - a GNU Go child process spoken to over GTP on a pipe pair.
#ifndef KIFUBAN_TESTS_GTP_CLIENT_H
#define KIFUBAN_TESTS_GTP_CLIENT_H

#include <string>
#include <vector>

class GtpClient {
  public:
    // Starts /usr/games/gnugo --mode gtp with the extra arguments.
    explicit GtpClient(const std::vector<std::string> &args = {});
    ~GtpClient();
    bool ok() const { return pid_ > 0; }
    // Sends one command; returns the answer text without "= " (empty on
    // error, with *failed set).
    std::string cmd(const std::string &line, bool *failed = nullptr);

    // GTP vertex for our (x, y), y = 0 the top row.
    static std::string vertex(int x, int y, int size);
    // Parses a vertex back; false for "pass" or garbage.
    static bool parse_vertex(const std::string &v, int size, int *x, int *y);

  private:
    int pid_ = -1, to_ = -1, from_ = -1;
    std::string buf_;
};

#endif
