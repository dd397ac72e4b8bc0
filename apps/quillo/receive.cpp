// receive.cpp - fetchmail's configuration, the child and the BSMTP import.
#include "receive.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <orglib/files.h>
#include <orglib/msg.h>
#include <orglib/paths.h>
#include <orglib/run.h>

#include "folders.h"

std::string fetchmailrc_path() {
    return home_path(".fetchmailrc");
}

std::string tmpmail_path() {
    return home_path(".tmpmail");
}

bool fetchmail_quote(const std::string &text, std::string *out) {
    *out = "\"";
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
        // The file's strings end at the next '"' whatever stands before
        // it; its escape \x22 stands for one inside.
        if (c == '"')
            *out += "\\x22";
        else if (c == '\\')
            *out += "\\\\";
        else
            *out += (char)c;
    }
    *out += '"';
    return true;
}

int fetchmailrc_text(const MailConfig &config, std::string *text, std::string *error) {
    // The protocol is a keyword of the file, not a string: only the two the
    // settings dialog offers are written.
    const std::string &type = config.get(CFG_SERVERTYPE);
    const char *proto = type.find("pop3") != std::string::npos   ? "pop3"
                        : type.find("imap") != std::string::npos ? "imap"
                                                                 : nullptr;
    if (!proto) {
        *error = "No server type set (POP3 or IMAP)";
        return -1;
    }
    std::string host, user, password, box;
    if (!fetchmail_quote(config.get(CFG_SERVERNAME), &host) ||
        !fetchmail_quote(config.get(CFG_USERNAME), &user) ||
        !fetchmail_quote(config.get(CFG_PASSWORD), &password) ||
        !fetchmail_quote(tmpmail_path(), &box)) {
        *error = "Control characters in the mail settings";
        return -1;
    }
    const char *keep = config.get(CFG_KEEP_STAT).find("keep") != std::string::npos ? "keep" : "";
    *text = "poll " + host + " proto " + proto + " user " + user + " password " + password + " " +
            keep + "\nbsmtp " + box + "\nmimedecode\nstripcr";
    return 0;
}

int write_fetchmailrc(const MailConfig &config, std::string *error) {
    std::string path = fetchmailrc_path(), text;
    unlink(path.c_str());
    if (fetchmailrc_text(config, &text, error) < 0) return -1;
    // O_EXCL after the unlink: the password never lands in a file that
    // someone else made, and the mode is 0600 before the first byte.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 || write_all(fd, text.data(), text.size()) < 0 || close(fd) < 0) {
        if (fd >= 0) unlink(path.c_str());
        error_opening(path);
        *error = "Error opening " + path;
        return -2;
    }
    return 0;
}

enum { KEEP = 8192 };

int run_fetchmail_child(FetchOutput *output) {
    RunLimits limits;
    limits.keep_out = limits.keep_err = KEEP;
    limits.null_stdin = true;
    RunResult run;
    int rc = run_shell("fetchmail -t 30", limits, &run);
    if (rc == -1) msg_plain_perror("fetchmail pipe error");
    if (rc == -2) msg_plain_perror("Fork");
    output->out = run.out;
    output->err = run.err;
    return rc;
}

std::string fetchmail_status(const FetchOutput &output) {
    std::string all = output.out + output.err;
    size_t nl = all.find('\n');
    return nl == std::string::npos ? all : all.substr(0, nl);
}

static std::string separator_name() {
    const char *name = getenv("LOGNAME");
    if (name && *name) return name;
    struct passwd *pw = getpwuid(getuid());
    if (pw && pw->pw_name) return pw->pw_name;
    return "nobody";
}

// A line of text outside a message that holds nothing but blanks.
static bool blank(const std::string &line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The folder text of the BSMTP file bsmtp, each message opened by from_line.
static std::string folder_text(const std::string &bsmtp, const std::string &from_line) {
    std::string text;
    auto add = [&text](const std::string &line) {
        if (line.compare(0, 5, "From ") == 0) text += '>';
        text += line;
        text += '\n';
    };
    // LOOSE: text that stands outside any envelope. It is mail all the
    // same (a server or a hand-made file may give it so) and becomes a
    // message of its own, as it stands.
    enum { OUTSIDE, ENVELOPE, DATA, LOOSE } state = OUTSIDE;
    size_t at = 0, size = bsmtp.size();
    while (at < size) {
        // A line ends at LF, CR LF or a CR alone: files that passed
        // through an old Mac gateway have CRs only.
        size_t end = bsmtp.find_first_of("\r\n", at);
        if (end == std::string::npos) end = size;
        std::string line = bsmtp.substr(at, end - at);
        at = end + 1;
        if (end < size && bsmtp[end] == '\r' && at < size && bsmtp[at] == '\n') at++;

        bool envelope = line.compare(0, 9, "MAIL FROM") == 0;
        bool end_line = line == ".";
        switch (state) {
        case LOOSE:
            if (!envelope) {
                if (end_line) {
                    text += '\n';
                    state = OUTSIDE;
                } else {
                    add(line);
                }
                break;
            }
            text += '\n';
            state = OUTSIDE;
            [[fallthrough]];
        case OUTSIDE:
            if (envelope) {
                text += from_line;
                state = ENVELOPE;
            } else if (!end_line && !blank(line)) {
                text += from_line;
                add(line);
                state = LOOSE;
            }
            break;
        case ENVELOPE:
            // Any number of recipients stand before DATA.
            if (line.compare(0, 7, "RCPT TO") == 0) break;
            if (line.compare(0, 4, "DATA") == 0) {
                state = DATA;
                break;
            }
            // An envelope without DATA: the text begins here.
            state = DATA;
            [[fallthrough]];
        case DATA:
            if (end_line) {
                text += '\n';
                state = OUTSIDE;
                break;
            }
            if (line[0] == '.') line.erase(0, 1); // dot-stuffing
            add(line);
            break;
        }
    }
    // A message cut off without its end line is kept, and closed.
    if (state == DATA || state == LOOSE) text += '\n';
    return text;
}

// An import between the rename that put its mail into the Inbox and the
// removal of ~/.tmpmail is written down here, so that after a kill the
// mail goes in once: "<dev> <ino> <size> <hash>" of ~/.tmpmail as read,
// "<dev> <ino>" of the new Inbox, and the path of the new Inbox before
// its rename.
static std::string import_record_path() {
    return home_path("quillo/.import");
}

// FNV-1a: tells the ~/.tmpmail that was imported from a later one.
static unsigned long long text_hash(const char *p, size_t n) {
    unsigned long long h = 14695981039346656037ull;
    for (size_t i = 0; i < n; i++) h = (h ^ (unsigned char)p[i]) * 1099511628211ull;
    return h;
}

// Opens ~/.tmpmail for reading: a regular file only, so a FIFO or device
// planted there fails at once instead of holding the import for ever.
// Returns the descriptor, or -1 with errno (EINVAL for another kind).
static int open_tmpmail(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    int e = 0;
    if (fstat(fd, &st) < 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = EINVAL;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0)
        e = errno;
    if (e) {
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int finish_import_held() {
    std::string record = import_record_path(), text;
    if (read_file(record.c_str(), text) < 0) return errno == ENOENT ? 0 : -1;
    unsigned long long mdev = 0, mino = 0, msize = 0, mhash = 0, idev = 0, iino = 0;
    int used = 0;
    bool parsed = sscanf(text.c_str(), "%llu %llu %llu %llx\n%llu %llu\n%n", &mdev, &mino, &msize,
                         &mhash, &idev, &iino, &used) == 6 &&
                  used > 0;
    std::string copy = parsed ? text.substr(used) : "";
    if (!copy.empty() && copy.back() == '\n') copy.pop_back();
    struct stat st;
    if (parsed && stat(folder_path("Inbox").c_str(), &st) == 0 && st.st_dev == idev &&
        st.st_ino == iino) {
        // The mail is in: what is left of ~/.tmpmail is mail fetched after
        // it, if any. Another file there is not touched.
        std::string path = tmpmail_path(), bsmtp;
        int fd = open_tmpmail(path);
        if (fd < 0 && errno != ENOENT && errno != EINVAL) return -1;
        if (fd >= 0) {
            struct stat mt;
            bool same = fstat(fd, &mt) == 0 && mt.st_dev == mdev && mt.st_ino == mino &&
                        read_fd(fd, bsmtp) == 0 && bsmtp.size() >= msize &&
                        text_hash(bsmtp.data(), msize) == mhash;
            close(fd);
            if (same && bsmtp.size() == msize && unlink(path.c_str()) < 0 && errno != ENOENT)
                return -1;
            if (same && bsmtp.size() > msize &&
                replace_file(path.c_str(), bsmtp.data() + msize, bsmtp.size() - msize, 0600, 0) < 0)
                return -1;
        }
        if (write_index("Inbox") < 0) return -1;
    } else if (parsed && !copy.empty() && lstat(copy.c_str(), &st) == 0 && st.st_dev == idev &&
               st.st_ino == iino) {
        // Killed before the rename: the Inbox is as it was.
        unlink(copy.c_str());
    }
    return unlink(record.c_str()) < 0 && errno != ENOENT ? -1 : 0;
}

int finish_import() {
    MailLock lock;
    return finish_import_held();
}

// Puts the Inbox followed by text in place of the Inbox with one rename,
// the record of the import written before it. from and bsmtp: ~/.tmpmail
// as read. Returns 0, or -1 with the Inbox as it was.
static int commit_to_inbox(const std::string &text, const struct stat &from,
                           const std::string &bsmtp) {
    std::string inbox = folder_path("Inbox"), old, record = import_record_path();
    ReplaceFile rf;
    if (replace_begin(&rf, inbox.c_str(), 0600, REPLACE_KEEP_MODE | REPLACE_FOLLOW_LINK) < 0)
        return -1;
    bool ok = read_file(rf.path.c_str(), old) == 0 || errno == ENOENT;
    // After a folder that ends inside a line (made elsewhere) a newline
    // goes first, so the first separator starts a message.
    if (ok && !old.empty() && old.back() != '\n') old += '\n';
    struct stat made;
    ok = ok && write_all(rf.fd, old.data(), old.size()) == 0 &&
         write_all(rf.fd, text.data(), text.size()) == 0 && fstat(rf.fd, &made) == 0;
    if (ok) {
        char line[128];
        snprintf(line, sizeof line, "%llu %llu %llu %llx\n%llu %llu\n",
                 (unsigned long long)from.st_dev, (unsigned long long)from.st_ino,
                 (unsigned long long)bsmtp.size(), text_hash(bsmtp.data(), bsmtp.size()),
                 (unsigned long long)made.st_dev, (unsigned long long)made.st_ino);
        std::string note = line + rf.tmp + "\n";
        ok = replace_file(record.c_str(), note.data(), note.size(), 0600, 0) == 0;
    }
    if (!ok) {
        replace_abort(&rf);
        return -1;
    }
    if (replace_commit(&rf) < 0) {
        unlink(record.c_str());
        return -1;
    }
    return 0;
}

int import_bsmtp() {
    // Also finishes an import that a kill cut short, before this one reads.
    MailLock lock;
    std::string path = tmpmail_path(), bsmtp;
    int fd = open_tmpmail(path);
    if (fd < 0 && errno == ENOENT) return 1;
    struct stat from;
    bool readable = fd >= 0 && fstat(fd, &from) == 0 && read_fd(fd, bsmtp) == 0;
    if (fd >= 0) close(fd);
    if (!readable) {
        error_opening(path);
        return -1;
    }
    char date[80];
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y", &tm);
    std::string text = folder_text(bsmtp, "From " + separator_name() + " " + date + "\n");
    if (commit_to_inbox(text, from, bsmtp) < 0) {
        error_opening(folder_path("Inbox"));
        return -1;
    }
    finish_import_held();
    return 0;
}

// One retrieval at a time: an flock on ~/quillo/.retrieve from before the
// first import to the end of the last. fetchmail alone inherits the
// descriptor (pass_on), so a fetchmail that outlives a killed retrieval
// still holds the lock while it appends to ~/.tmpmail, and the next
// retrieval waits for it rather than import half a message.
class RetrieveLock {
  public:
    RetrieveLock() {
        std::string path = home_path("quillo/.retrieve");
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
        }
    }
    ~RetrieveLock() {
        if (fd_ >= 0) close(fd_);
    }
    RetrieveLock(const RetrieveLock &) = delete;
    RetrieveLock &operator=(const RetrieveLock &) = delete;

    // Programs started while on is true inherit the lock.
    void pass_on(bool on) {
        if (fd_ >= 0) fcntl(fd_, F_SETFD, on ? 0 : FD_CLOEXEC);
    }

  private:
    int fd_ = -1;
};

int retrieve_mail(const MailConfig &config, std::string *status,
                  void (*progress)(const char *text, void *data), void *data) {
    RetrieveLock retrieving;
    // fetchmail appends to the BSMTP file, so mail an earlier import could
    // not store would be imported twice unless it goes first.
    finish_import();
    if (access(tmpmail_path().c_str(), F_OK) == 0 && import_bsmtp() < 0) {
        *status = "Cannot write the Inbox";
        return -1;
    }
    std::string error;
    // A file that cannot be made is reported and fetchmail runs all the
    // same (its complaint becomes the status); a refused value stops here.
    if (write_fetchmailrc(config, &error) == -1) {
        *status = error;
        return -1;
    }
    FetchOutput output;
    retrieving.pass_on(true);
    int rc = run_fetchmail_child(&output);
    retrieving.pass_on(false);
    if (rc < 0) {
        unlink(fetchmailrc_path().c_str());
        *status = rc == -1 ? "fetchmail pipe error" : "Fork failed";
        return -1;
    }
    if (progress) progress("parsing messages", data);
    int imported = import_bsmtp();
    *status = fetchmail_status(output);
    unlink(fetchmailrc_path().c_str());
    if (imported < 0) {
        *status = "Cannot write the Inbox; the mail is kept in ~/.tmpmail";
        return -1;
    }
    return 0;
}
