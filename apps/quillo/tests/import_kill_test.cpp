// import_kill_test.cpp - the BSMTP import killed with SIGKILL at every system call
// it makes (a child under ptrace), and what may come next: the next
// import, a program start, a message moved into the Inbox, mail that
// fetchmail appended, another file at ~/.tmpmail. The Inbox must hold
// none or all of the file's messages, and after the next import each
// message once, with an index that matches the folder.
#include <algorithm>
#include <cctype>
#include <set>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "folders.h"
#include "kill_points.h"
#include "quillo_test.h"
#include "receive.h"

namespace {

using Subjects = std::vector<std::string>;

std::string bsmtp_message(const std::string &subject, const std::string &body) {
    return "MAIL FROM:<a@x>\r\nRCPT TO:<ann@y>\r\nDATA\r\nSubject: " + subject + "\r\n\r\n" + body +
           ".\r\n";
}

class ImportKillTest : public MailHomeTest {
  protected:
    std::string tmpmail() { return dir + "/.tmpmail"; }
    const std::string old_inbox = "From ann Mon Jan 01 10:00:00 2024\nSubject: old 1\n\nhello\n\n"
                                  "From ann Mon Jan 01 11:00:00 2024\nSubject: old 2\n\nagain\n\n";
    std::string bsmtp;
    Subjects fetched;

    std::string inbox_index, outbox_index;

    // A mail directory with two messages in the Inbox, one in the Outbox,
    // their indexes, and ~/.tmpmail holding bsmtp; nothing else. Written
    // without syncs, which a kill does not need: the test makes thousands.
    void reset() {
        for (const std::string &d : {dir + "/quillo", dir}) {
            DIR *dp = opendir(d.c_str());
            ASSERT_NE(dp, nullptr);
            while (struct dirent *e = readdir(dp))
                if (e->d_type == DT_REG) unlink((d + "/" + e->d_name).c_str());
            closedir(dp);
        }
        put_file("quillo/Inbox", old_inbox);
        put_file("quillo/Outbox", "From me Tue Jan 02 09:00:00 2024\nSubject: moved\n\nm\n \n");
        put_file(".tmpmail", bsmtp);
        if (inbox_index.empty()) {
            ASSERT_EQ(write_index("Inbox"), 0);
            ASSERT_EQ(write_index("Outbox"), 0);
            inbox_index = get(mail("Inbox.index"));
            outbox_index = get(mail("Outbox.index"));
        }
        put_file("quillo/Inbox.index", inbox_index);
        put_file("quillo/Outbox.index", outbox_index);
    }

    // The files a kill left: each name (numbers as '#') with its content,
    // dates taken out. Kills that leave the same files need one look.
    std::string files_left() {
        std::vector<std::string> files;
        for (const std::string &d : {dir + "/quillo", dir}) {
            DIR *dp = opendir(d.c_str());
            while (struct dirent *e = readdir(dp)) {
                if (e->d_type != DT_REG) continue;
                // A temporary file's random end, then every number.
                std::string raw = e->d_name, name;
                size_t dot = raw.rfind('.');
                if (dot != std::string::npos && raw.size() - dot == 7 && dot > 0 &&
                    isdigit((unsigned char)raw[dot - 1]))
                    raw.replace(dot + 1, 6, "XXXXXX");
                for (char c : raw)
                    if (!isdigit((unsigned char)c) || name.empty() || name.back() != '#')
                        name += isdigit((unsigned char)c) ? '#' : c;
                std::string text = name == ".import" ? "" : undated(get(d + "/" + e->d_name));
                files.push_back(d + "/" + name + "\n" + text);
            }
            closedir(dp);
        }
        std::sort(files.begin(), files.end());
        std::string all;
        for (const std::string &f : files) all += f + '\0';
        return all;
    }

    // The Subject lines of the Inbox, sorted.
    Subjects inbox_subjects() {
        Subjects s;
        std::string text = get(mail("Inbox"));
        for (size_t at = 0; (at = text.find("\nSubject: ", at)) != std::string::npos; at++)
            s.push_back(text.substr(at + 10, text.find('\n', at + 1) - at - 10));
        std::sort(s.begin(), s.end());
        return s;
    }
    static Subjects with(Subjects a, const Subjects &b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    }

    // The index is what a rebuild from the folder gives.
    void expect_index_matches(const std::string &at) {
        std::string index = get(mail("Inbox.index"));
        ASSERT_EQ(write_index("Inbox"), 0);
        EXPECT_EQ(get(mail("Inbox.index")), index) << at;
    }

    // No copy of the Inbox and no record of an import is left over.
    void expect_nothing_left(const std::string &at) {
        DIR *dp = opendir((dir + "/quillo").c_str());
        ASSERT_NE(dp, nullptr);
        while (struct dirent *e = readdir(dp)) {
            std::string name = e->d_name;
            EXPECT_FALSE(name.rfind(".Inbox.", 0) == 0 && name.find(".index") == std::string::npos)
                << at << ": " << name;
            EXPECT_NE(name, ".import") << at;
        }
        closedir(dp);
        EXPECT_EQ(access(tmpmail().c_str(), F_OK), -1) << at;
    }

    // Strips the separators' dates, which differ from run to run.
    static std::string undated(std::string s) {
        for (size_t at = 0; (at = s.find("From ann ", at)) != std::string::npos; at += 9)
            s.replace(at + 9, s.find('\n', at) - at - 9, "DATE");
        return s;
    }
};

// What happens between the kill and the next import.
enum Next { NEXT_IMPORT, PROGRAM_START, MOVED_IN, FETCHMAIL_APPENDED, OTHER_FILE };

TEST_F(ImportKillTest, KilledAtEverySystemCall) {
    for (int i = 1; i <= 3; i++) {
        fetched.push_back("new " + std::to_string(i));
        bsmtp += bsmtp_message(fetched.back(), "From here\nline\n");
    }
    const Subjects old = {"old 1", "old 2"};
    reset();
    ASSERT_EQ(import_bsmtp(), 0);
    const std::string after = undated(get(mail("Inbox")));
    ASSERT_EQ(inbox_subjects(), with(old, fetched));

    reset();
    std::vector<SyscallStop> stops;
    ASSERT_EQ(trace_stops([] { import_bsmtp(); }, &stops), 0);
    ASSERT_GT(stops.size(), 10u);
    ASSERT_EQ(undated(get(mail("Inbox"))), after) << "the traced import did not finish";

    const struct {
        Next next;
        const char *name;
    } nexts[] = {{NEXT_IMPORT, "next import"},
                 {PROGRAM_START, "program start"},
                 {MOVED_IN, "message moved in"},
                 {FETCHMAIL_APPENDED, "fetchmail appended"},
                 {OTHER_FILE, "another ~/.tmpmail"}};
    int befores = 0, afters = 0;
    std::set<std::string> seen;
    for (size_t k = 0; k <= stops.size(); k++) {
        for (const auto &n : nexts) {
            std::string at = std::string(n.name) + ", killed at stop " + std::to_string(k);
            reset();
            ASSERT_GE(kill_at_stop([] { import_bsmtp(); }, k, false), 0) << at;
            if (n.next == NEXT_IMPORT && !seen.insert(files_left()).second) break;
            std::string inbox = undated(get(mail("Inbox")));
            bool stored = inbox == after;
            ASSERT_TRUE(stored || inbox == undated(old_inbox)) << at << ":\n" << inbox;
            (stored ? afters : befores)++;

            Subjects want = stored ? with(old, fetched) : old;
            switch (n.next) {
            case NEXT_IMPORT: want = with(old, fetched); break;
            case PROGRAM_START:
                EXPECT_EQ(finish_import(), 0) << at;
                EXPECT_EQ(undated(get(mail("Inbox"))), inbox) << at;
                if (stored)
                    EXPECT_EQ(access(tmpmail().c_str(), F_OK), -1) << at;
                else
                    EXPECT_EQ(get(tmpmail()), bsmtp) << at;
                EXPECT_EQ(access(mail(".import").c_str(), F_OK), -1) << at;
                expect_index_matches(at);
                want = with(old, fetched);
                break;
            case MOVED_IN:
                ASSERT_EQ(move_message("Outbox", "Inbox", 0, 0), 0) << at;
                want = with(with(old, fetched), {"moved"});
                break;
            case FETCHMAIL_APPENDED: {
                int fd = open(tmpmail().c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
                std::string late = bsmtp_message("late", "x\n");
                ASSERT_EQ(write_all(fd, late.data(), late.size()), 0);
                close(fd);
                want = with(with(old, fetched), {"late"});
                break;
            }
            case OTHER_FILE:
                // Whatever was at ~/.tmpmail is replaced: only what the
                // Inbox already held of it stays.
                put(tmpmail(), bsmtp_message("other", "y\n"));
                want = with(want, {"other"});
                break;
            }
            int r = import_bsmtp();
            EXPECT_TRUE(r == 0 || r == 1) << at << ": " << r;
            EXPECT_EQ(inbox_subjects(), want) << at;
            if (n.next == NEXT_IMPORT) {
                EXPECT_EQ(undated(get(mail("Inbox"))), after) << at;
            }
            expect_index_matches(at);
            expect_nothing_left(at);
            if (HasFailure()) return;
        }
    }
    // The kills landed on both sides of the rename.
    EXPECT_GT(befores, 0);
    EXPECT_GT(afters, 0);
}

// A large file whose text goes to the Inbox in long writes: a kill that
// lands while such a write runs leaves no part of it.
TEST_F(ImportKillTest, KilledInsideLongWrites) {
    std::string body;
    for (int i = 0; i < 400; i++)
        body += "a body line of the kind mail has, " + std::to_string(i) + "\n";
    for (int i = 0; i < 200; i++) {
        fetched.push_back("big " + std::to_string(1000 + i));
        bsmtp += bsmtp_message(fetched.back(), body);
    }
    reset();
    ASSERT_EQ(import_bsmtp(), 0);
    const std::string after = undated(get(mail("Inbox")));

    reset();
    std::vector<SyscallStop> stops;
    ASSERT_EQ(trace_stops([] { import_bsmtp(); }, &stops), 0);
    std::vector<size_t> writes;
    for (size_t k = 0; k < stops.size(); k++)
        if (stops[k].entry && (stops[k].nr == SYS_write || stops[k].nr == SYS_pwrite64) &&
            stops[k].args[2] >= 65536)
            writes.push_back(k);
    ASSERT_FALSE(writes.empty());
    for (size_t k : writes) {
        for (int round = 0; round < 3; round++) {
            std::string at = "killed during the write at stop " + std::to_string(k);
            reset();
            ASSERT_GE(kill_at_stop([] { import_bsmtp(); }, k, true), 0) << at;
            std::string inbox = undated(get(mail("Inbox")));
            ASSERT_TRUE(inbox == after || inbox == undated(old_inbox))
                << at << ": " << inbox.size() << " bytes, before " << old_inbox.size() << ", after "
                << after.size();
            EXPECT_GE(import_bsmtp(), 0) << at;
            // Not EXPECT_EQ: its diff of two large texts takes too long.
            inbox = undated(get(mail("Inbox")));
            EXPECT_TRUE(inbox == after)
                << at << ": " << inbox.size() << " bytes, not " << after.size();
            expect_index_matches(at);
            expect_nothing_left(at);
        }
    }
}

} // namespace
