// folders.cpp - folder and index files, the reader's view, Outbox appends
// and moves.
#include "folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <orglib/files.h>
#include <orglib/msg.h>
#include <orglib/paths.h>

#include "lines.h"
#include "receive.h"

std::string folder_path(const char *name) {
    return home_path((std::string("quillo/") + name).c_str());
}

std::string index_path(const char *name) {
    return folder_path(name) + ".index";
}

void error_opening(const std::string &path) {
    msg_plain("\nError opening %s\n", path.c_str());
}

static int lock_fd = -1, lock_depth = 0;

MailLock::MailLock() {
    if (lock_depth++ > 0) return;
    std::string path = home_path("quillo/.lock");
    lock_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd < 0) return;
    while (flock(lock_fd, LOCK_EX) < 0 && errno == EINTR) {
    }
    // Its own holds (write_index) are nested, so this does not recurse.
    finish_import_held();
}

MailLock::~MailLock() {
    if (--lock_depth > 0 || lock_fd < 0) return;
    close(lock_fd);
    lock_fd = -1;
}

static bool header_key(const LineReader &r) {
    return r.begins("Subject:") || r.begins("From:");
}

int write_index(const char *name) {
    MailLock lock;
    std::string folder = folder_path(name), index = index_path(name);
    FILE *f = fopen(folder.c_str(), "r");
    if (!f) return 1;
    std::string out;
    LineReader r(f);
    int count = 0, state = 0;
    while (r.next()) {
        // A separator always starts a record, also inside a header that
        // never ended: otherwise the next message would vanish from the list.
        if (r.begins("From ")) {
            if (state != 0) out += '\n';
            out += std::to_string(count++) + ':' + std::to_string(r.start) + '\n';
            state = 1;
            continue;
        }
        if (state == 0) continue;
        if (r.empty()) {
            out += '\n';
            state = 0;
        } else if (header_key(r)) {
            out.append(r.line, r.len);
            if (r.line[r.len - 1] != '\n') out += '\n';
            if (state == 2) out += '\n';
            state = state == 1 ? 2 : 0;
        }
    }
    if (state != 0) out += '\n';
    fclose(f);
    if (replace_file(index.c_str(), out.data(), out.size(), 0600, REPLACE_FOLLOW_LINK) < 0) {
        error_opening(index);
        return -1;
    }
    return 0;
}

// At most 15 bytes of line after skip bytes, without the line end.
static std::string column(const LineReader &r, size_t skip) {
    std::string text;
    for (size_t i = skip; i < (size_t)r.len && i < skip + 15; i++) {
        if (r.line[i] == '\n' || r.line[i] == '\r') break;
        text += r.line[i];
    }
    return text;
}

int load_folder_list(const char *name, FolderList *list) {
    list->name = name;
    list->offsets.clear();
    list->lines.clear();
    list->last = -1;
    std::string index = index_path(name);
    FILE *f = fopen(index.c_str(), "r");
    if (!f) {
        error_opening(index);
        return -1;
    }
    LineReader r(f);
    int i = 0, state = 0;
    std::string subject, sender;
    while (r.next()) {
        if (state == 0) {
            int number = -1, offset = -1;
            long at = -1;
            if (sscanf(r.line, "%d:%d", &number, &offset) == 2 && number == i && offset >= 0) {
                at = offset;
                list->last = i;
            }
            list->offsets.push_back(at);
            i++;
            subject.clear();
            sender.clear();
            state = 1;
        } else if (r.empty()) {
            list->lines.push_back(subject + '\t' + sender);
            state = 0;
        } else if (r.begins("Subject:")) {
            subject = column(r, 9);
        } else if (r.begins("From:")) {
            sender = column(r, 6);
        }
    }
    fclose(f);
    // A record cut off by the end of the index still stands for a message.
    if (state == 1) list->lines.push_back(subject + '\t' + sender);
    list->offsets.resize(list->lines.size());
    return 0;
}

long message_end(const FolderList &list, int n) {
    if (n + 1 < (int)list.offsets.size() && list.offsets[n + 1] > 0) return list.offsets[n + 1];
    return 0;
}

// True when a separator line starts at offset off of the open folder.
static bool separator_at(int fd, long off) {
    if (off < 0) return false;
    char buf[6];
    if (off == 0) {
        if (pread(fd, buf, 5, 0) != 5) return false;
        return memcmp(buf, "From ", 5) == 0;
    }
    if (pread(fd, buf, 6, off - 1) != 6) return false;
    return memcmp(buf, "\nFrom ", 6) == 0;
}

int read_message(const char *name, long start, long end, std::vector<std::string> *lines) {
    lines->clear();
    std::string path = folder_path(name);
    FILE *f = fopen(path.c_str(), "r");
    if (!f) {
        error_opening(path);
        return -1;
    }
    if (!separator_at(fileno(f), start) || fseek(f, start, SEEK_SET) != 0) {
        fclose(f);
        write_index(name);
        return -2;
    }
    LineReader r(f, start);
    bool body = false;
    while (r.next()) {
        // The message is every line that starts before end: its last
        // line ends there.
        if (end > 0 && r.start >= end) break;
        // A message runs up to the next separator, also when the list is
        // older than the folder.
        if (r.start > start && r.begins("From ")) break;
        if (!body) {
            if (r.empty()) {
                lines->push_back(std::string(24, '-'));
                lines->push_back("");
                body = true;
            } else if (r.begins("Subject:") || r.begins("From:") || r.begins("Date:") ||
                       r.begins("Cc:") || r.begins("To:")) {
                std::string text(r.line, r.len);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                lines->push_back(text);
            }
            continue;
        }
        // The newline counts toward the 30 bytes: a line of exactly 30
        // characters shows as those and an empty line.
        for (ssize_t at = 0; at < r.len; at += 30) {
            std::string piece(r.line + at, std::min<ssize_t>(30, r.len - at));
            if (!piece.empty() && piece.back() == '\n') piece.pop_back();
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            lines->push_back(piece);
        }
    }
    fclose(f);
    return 0;
}

// text without carriage returns and newlines, so that a pasted line break
// cannot add a header of its own.
static std::string one_line(const std::string &text) {
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

static std::string format_time(const char *format, time_t now) {
    char buf[80];
    struct tm tm;
    localtime_r(&now, &tm);
    size_t n = strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// Appends text to the file at path (created 0600), on a line of its own:
// after a file that ends inside a line (cut short, or made elsewhere) a
// newline goes first, so a separator at the start of text starts a
// message. Returns 0, or -1 with errno and the file cut back to its old
// length.
static int append_checked(const std::string &path, const std::string &text) {
    int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) < 0) {
        close(fd);
        return -1;
    }
    char last = '\n';
    if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1) {
        close(fd);
        return -1;
    }
    if ((last != '\n' && write_all(fd, "\n", 1) < 0) ||
        write_all(fd, text.data(), text.size()) < 0 || fsync(fd) < 0) {
        int err = errno;
        if (ftruncate(fd, st.st_size) < 0) { /* nothing more can be done */
        }
        close(fd);
        errno = err;
        return -1;
    }
    return close(fd);
}

int append_to_outbox(const Composed &msg, time_t now, MailConfig *config, std::string *error) {
    MailLock lock;
    std::string settings = config_path();
    if (read_config(settings.c_str(), config) != 0) {
        *error = "Unable to read the mail settings!";
        return -1;
    }
    std::string email = one_line(config->get(CFG_EMAIL));
    std::string body = msg.body.empty() ? "<no content>" : msg.body;
    std::string text = "From " + email + ' ' + format_time("%a %b %d %H:%M:%S %Y", now) + '\n';
    text += "Content-Type: text/plain;\n charset=\"iso-8859-1\"\n";
    text += "From: " + one_line(config->get(CFG_UNAME)) + " <" + email + ">\n";
    text += "To: " + one_line(msg.to) + '\n';
    if (!one_line(msg.cc).empty()) text += "Cc: " + one_line(msg.cc) + '\n';
    std::string subject = one_line(msg.subject);
    text += "Subject: " + (subject.empty() ? std::string("<no subject>") : subject) + '\n';
    text += "Date: " + format_time("%a, %d %b %Y %H:%M:%S %z", now) + '\n';
    text += "X-Mailer: Quillo - [version 1.0.0] Pelquin Computing\n"
            "MIME-Version: 1.0\n"
            "Content-Transfer-Encoding: 8bit\n\n";
    for (size_t i = 0; i < body.size(); i++) {
        if ((i == 0 || body[i - 1] == '\n') && body.compare(i, 5, "From ") == 0) text += ' ';
        text += body[i];
    }
    text += "\n \n";
    if (append_checked(folder_path("Outbox"), text) < 0) {
        *error = "Unable to write file!";
        return -1;
    }
    write_index("Outbox");
    return 0;
}

int move_message(const char *from, const char *to, long start, long end) {
    MailLock lock;
    bool trash = strstr(from, "Trash") != nullptr;
    std::string src = folder_path(from);
    std::string data;
    if (read_file(src.c_str(), data) < 0) return -1;
    long size = (long)data.size();
    if (end == 0) end = size;
    // The offsets come from the index; a folder changed behind it would
    // make them cut through other messages.
    auto separator = [&](long off) {
        return off >= 0 && off < size && data.compare(off, 5, "From ") == 0 &&
               (off == 0 || data[off - 1] == '\n');
    };
    // A separator inside the range means the list no longer matches the
    // folder (mail added behind the last listed message, a damaged index
    // record): the range would take the next messages along.
    size_t inside = data.find("\nFrom ", start);
    bool spans = inside != std::string::npos && (long)inside + 1 < end;
    if (!separator(start) || end <= start || end > size || (end < size && !separator(end)) ||
        spans) {
        write_index(from);
        return -2;
    }
    std::string message = data.substr(start, end - start);
    if (message.back() != '\n') message += '\n';

    std::string dst = folder_path(to);
    struct stat st = {};
    bool dst_existed = stat(dst.c_str(), &st) == 0;
    if (!trash && append_checked(dst, message) < 0) return -1;

    ReplaceFile rf;
    bool ok = replace_begin(&rf, src.c_str(), 0600, REPLACE_KEEP_MODE | REPLACE_FOLLOW_LINK) == 0;
    if (ok) {
        ok = write_all(rf.fd, data.data(), start) == 0 &&
             write_all(rf.fd, data.data() + end, size - end) == 0;
        if (ok)
            ok = replace_commit(&rf) == 0;
        else
            replace_abort(&rf);
    }
    if (!ok) {
        // Take the copy back out, so the message is in one folder only.
        if (!trash) {
            if (dst_existed) {
                if (truncate(dst.c_str(), st.st_size) < 0) { /* reported by the -1 */
                }
            } else {
                unlink(dst.c_str());
            }
        }
        return -1;
    }
    write_index(to);
    write_index(from);
    return 0;
}

int empty_trash() {
    MailLock lock;
    std::string path = folder_path("Trash");
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    close(fd);
    return write_index("Trash") < 0 ? -1 : 0;
}
