// import_test.cpp - receiving: the BSMTP import, fetchmail's configuration and the child's
// output collection (a stand-in fetchmail script on PATH here; the real
// one runs against dovecot in the namespace test).
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <orglib/run.h>

#include "folders.h"
#include "quillo_test.h"
#include "receive.h"

namespace {

// Fixture for tests that feed a BSMTP file to import_bsmtp() and read the Inbox back. The import
// stamps a date on each separator, so the expected texts hold the word DATE and results pass
// through strip_dates() before they are compared.
class ImportTest : public MailHomeTest {
  protected:
    std::string tmpmail() { return dir + "/.tmpmail"; }
    // The separator line the import writes, without its date.
    static std::string strip_dates(std::string s) {
        // Each "From ann " is replaced up to its newline by the 13 characters "From ann DATE".
        // Moving at on by 13 is what ends the loop: the replacement itself contains "From ann "
        // and would be found again at the same place.
        size_t at = 0;
        while ((at = s.find("From ann ", at)) != std::string::npos) {
            size_t nl = s.find('\n', at);
            s.replace(at, nl - at, "From ann DATE");
            at += 13;
        }
        return s;
    }
};

// bsmtp is the file as fetchmail leaves it, inbox the whole folder expected afterwards, with dates
// stripped.
struct ImportCase {
    const char *name, *bsmtp, *inbox;
};

TEST_F(ImportTest, Table) {
    const ImportCase cases[] = {
        {"one message",
         "MAIL FROM:<a@x>\r\nRCPT TO:<ann@y>\r\nDATA\r\nSubject: s\n\nFrom the body\n.\r\n",
         "From ann DATE\nSubject: s\n\n>From the body\n\n"},
        {"two messages, several recipients",
         "MAIL FROM:<a@x>\r\nRCPT TO:<1@y>\r\nRCPT TO:<2@y>\r\nDATA\r\nSubject: 1\n\nb1\n.\r\n"
         "MAIL FROM:<c@x>\r\nRCPT TO:<1@y>\r\nDATA\r\nSubject: 2\n\nb2\n.\r\n",
         "From ann DATE\nSubject: 1\n\nb1\n\nFrom ann DATE\nSubject: 2\n\nb2\n\n"},
        {"dot-stuffing undone, CR LF made LF",
         "MAIL FROM:<a@x>\nRCPT TO:<b@y>\nDATA\nSubject: s\r\n\r\n..\r\n...x\r\n.\n",
         "From ann DATE\nSubject: s\n\n.\n..x\n\n"},
        {"a body line MAIL FROM is text",
         "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\n\nMAIL FROM me\nRCPT\n.\r\n",
         "From ann DATE\n\nMAIL FROM me\nRCPT\n\n"},
        {"missing end line keeps the message",
         "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\nSubject: cut\n\npart",
         "From ann DATE\nSubject: cut\n\npart\n\n"},
        {"CR line ends only",
         "MAIL FROM:<a@x>\rRCPT TO:<b@y>\rDATA\rSubject: s\r\rFrom me\r..x\r.\r",
         "From ann DATE\nSubject: s\n\n>From me\n.x\n\n"},
        {"LF, CR LF and CR mixed",
         "MAIL FROM:<a@x>\nRCPT TO:<b@y>\r\nDATA\rSubject: s\n\r\nb1\rb2\n\n\r.\r\n",
         "From ann DATE\nSubject: s\n\nb1\nb2\n\n\n\n"},
        {"text without an envelope is a message of its own",
         "Subject: loose\n\nFrom the top\n..as it stands\n",
         "From ann DATE\nSubject: loose\n\n>From the top\n..as it stands\n\n"},
        {"text before, between and after envelopes; blank lines outside are none",
         "\r\n  \nbefore\n.\r\n"
         "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\nSubject: 1\n\nb1\n.\r\n"
         "between\n"
         "MAIL FROM:<c@x>\r\nRCPT TO:<b@y>\r\nDATA\r\nSubject: 2\n\nb2\n.\r\n\n\t\nafter",
         "From ann DATE\nbefore\n\nFrom ann DATE\nSubject: 1\n\nb1\n\nFrom ann DATE\nbetween\n\n"
         "From ann DATE\nSubject: 2\n\nb2\n\nFrom ann DATE\nafter\n\n"},
        {"an envelope without DATA",
         "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nSubject: s\n\nb\n.\r\n",
         "From ann DATE\nSubject: s\n\nb\n\n"},
        {"empty file", "", ""},
    };
    for (const ImportCase &c : cases) {
        put(mail("Inbox"), "");
        put(tmpmail(), c.bsmtp);
        ASSERT_EQ(import_bsmtp(), 0) << c.name;
        EXPECT_EQ(strip_dates(get(mail("Inbox"))), c.inbox) << c.name;
        EXPECT_EQ(access(tmpmail().c_str(), F_OK), -1) << c.name;
    }
    EXPECT_EQ(import_bsmtp(), 1);
}

// A file that fetchmail 6.4 wrote when it fetched two messages from dovecot.
TEST_F(ImportTest, RealFetchmailFile) {
    std::string bsmtp = get(QUILLO_FIXTURES "/fetchmail.bsmtp");
    // get() yields "<missing>" for a file that is not there. Without this check that word would be
    // imported as if it were mail.
    ASSERT_NE(bsmtp, "<missing>");
    put(tmpmail(), bsmtp);
    ASSERT_EQ(import_bsmtp(), 0);
    std::string want = get(QUILLO_FIXTURES "/fetchmail.inbox");
    EXPECT_EQ(strip_dates(get(mail("Inbox"))), want);
    FolderList list;
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    // Reading the result back as a folder shows that both separators are recognised, one list line
    // for each message.
    EXPECT_EQ(list.lines.size(), 2u);
}

// An Inbox cut short inside a line (a kill during an import): the next
// import starts on a line of its own, so its message is listed whole.
TEST_F(ImportTest, InboxEndingInsideALine) {
    const std::string old = "From ann DATE\nSubject: old\n\ncut off he";
    put(mail("Inbox"), old);
    put(tmpmail(), "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\nSubject: new\n\nb\n.\r\n");
    ASSERT_EQ(import_bsmtp(), 0);
    EXPECT_EQ(strip_dates(get(mail("Inbox"))), old + "\nFrom ann DATE\nSubject: new\n\nb\n\n");
    FolderList list;
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"old\t", "new\t"}));
}

TEST_F(ImportTest, UnwritableInboxKeepsTheFile) {
    // A directory in the Inbox's place makes the open fail whatever the user's rights, even for
    // root, which a mode change would not.
    ASSERT_EQ(mkdir(mail("Inbox").c_str(), 0700), 0);
    std::string bsmtp = "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\nx\n.\r\n";
    put(tmpmail(), bsmtp);
    testing::internal::CaptureStderr();
    EXPECT_EQ(import_bsmtp(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nError opening " + mail("Inbox") + "\n");
    // The file must survive byte for byte, since it holds the sole copy of the mail once the
    // server has dropped its own.
    EXPECT_EQ(get(tmpmail()), bsmtp);
}

// A folder or a FIFO (which nobody writes: opening it would wait for ever)
// at ~/.tmpmail is reported and left.
TEST_F(ImportTest, UnreadableFileIsKept) {
    for (auto make : {+[](const char *p) { return mkdir(p, 0700); },
                      +[](const char *p) { return mkfifo(p, 0600); }}) {
        ASSERT_EQ(make(tmpmail().c_str()), 0);
        put(mail("Inbox"), "");
        testing::internal::CaptureStderr();
        EXPECT_EQ(import_bsmtp(), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nError opening " + tmpmail() + "\n");
        EXPECT_EQ(access(tmpmail().c_str(), F_OK), 0);
        EXPECT_EQ(get(mail("Inbox")), "");
        ASSERT_EQ(remove(tmpmail().c_str()), 0);
    }
}

TEST_F(ImportTest, SeparatorName) {
    unsetenv("LOGNAME");
    put(mail("Inbox"), "");
    put(tmpmail(), "MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nDATA\r\nx\n.\r\n");
    ASSERT_EQ(import_bsmtp(), 0);
    std::string inbox = get(mail("Inbox"));
    EXPECT_EQ(inbox.compare(0, 5, "From "), 0);
    // With LOGNAME unset the separator still needs a name. An empty one would show as a second
    // space right after "From ".
    EXPECT_NE(inbox.compare(0, 6, "From  "), 0) << inbox;
}

// ---- ~/.fetchmailrc

MailConfig account(const char *type, const char *password, const char *keep) {
    MailConfig c;
    c.put(CFG_SERVERTYPE, type);
    c.put(CFG_SERVERNAME, "localhost");
    c.put(CFG_USERNAME, "ann");
    c.put(CFG_PASSWORD, password);
    c.put(CFG_KEEP_STAT, keep);
    return c;
}

TEST_F(ImportTest, FetchmailrcText) {
    std::string text, error;
    std::string box = "\"" + dir + "/.tmpmail\"";
    ASSERT_EQ(fetchmailrc_text(account("pop3", "pw", "keep"), &text, &error), 0);
    EXPECT_EQ(text, "poll \"localhost\" proto pop3 user \"ann\" password \"pw\" keep\nbsmtp " +
                        box + "\nmimedecode\nstripcr");
    ASSERT_EQ(fetchmailrc_text(account("imap", "a\"b\\c d", ""), &text, &error), 0);
    EXPECT_EQ(text,
              "poll \"localhost\" proto imap user \"ann\" password \"a\\x22b\\\\c d\" \nbsmtp " +
                  box + "\nmimedecode\nstripcr");
    // A line break in a value would start options of its own.
    EXPECT_EQ(fetchmailrc_text(account("pop3", "x\"\nmda \"/bin/sh", ""), &text, &error), -1);
    EXPECT_EQ(error, "Control characters in the mail settings");
    EXPECT_EQ(fetchmailrc_text(account("", "pw", ""), &text, &error), -1);
    EXPECT_EQ(fetchmailrc_text(account("pop3 mda x", "pw", ""), &text, &error), 0);
    EXPECT_EQ(text.find("mda"), std::string::npos);
}

TEST_F(ImportTest, FetchmailrcFile) {
    std::string error, path = dir + "/.fetchmailrc";
    put(path, "old");
    // The file starts out readable by others. Ending at 0600 shows that the old mode is not
    // carried over to the file that holds the password.
    chmod(path.c_str(), 0644);
    ASSERT_EQ(write_fetchmailrc(account("pop3", "pw", "keep"), &error), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(get(path).compare(0, 5, "poll "), 0);
    // A refused value leaves no file at all.
    EXPECT_EQ(write_fetchmailrc(account("pop3", "a\rb", ""), &error), -1);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    // A planted link is not followed.
    ASSERT_EQ(symlink((dir + "/elsewhere").c_str(), path.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_fetchmailrc(account("pop3", "pw", ""), &error), 0);
    testing::internal::GetCapturedStderr();
    // The link dangles, so a write through it would have created the target. The call still
    // returns 0.
    EXPECT_EQ(get(dir + "/elsewhere"), "<missing>");
}

// ---- the child

class ChildTest : public ImportTest {
  protected:
    std::string old_path;
    void SetUp() override {
        // The base SetUp runs first because dir is needed for the new PATH.
        ImportTest::SetUp();
        old_path = getenv("PATH");
        mkdir((dir + "/bin").c_str(), 0700);
        setenv("PATH", (dir + "/bin:" + old_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", old_path.c_str(), 1);
        ImportTest::TearDown();
    }
    // Installs or replaces the script, so a test can change fetchmail's behaviour between two
    // retrievals. It needs the execute bit to be started by name.
    void fetchmail(const std::string &script) {
        std::string path = dir + "/bin/fetchmail";
        put(path, "#!/bin/sh\n" + script);
        chmod(path.c_str(), 0700);
    }
};

TEST_F(ChildTest, OutputCollection) {
    // The status is the first line of standard output. Standard error counts when standard output
    // is empty: the first case also writes "oops" there and still gives "connecting". No output at
    // all gives an empty status.
    struct Case {
        const char *script, *status;
    } cases[] = {
        // Output in several chunks: the first line of the whole of it.
        {"printf 'conn'; sleep 0.3; printf 'ecting\\nsecond\\n'; echo oops >&2\n", "connecting"},
        {"echo 'only error' >&2\n", "only error"},
        {"printf 'no newline'\n", "no newline"},
        {"[ \"$1 $2\" = '-t 30' ] && echo args ok || echo \"args: $*\"\n", "args ok"},
        // stdin is not the terminal: a password prompt gets end of file.
        {"read x && echo read || echo eof\n", "eof"},
        {"", ""},
    };
    for (const Case &c : cases) {
        fetchmail(c.script);
        FetchOutput out;
        ASSERT_EQ(run_fetchmail_child(&out), 0);
        EXPECT_EQ(fetchmail_status(out), c.status) << c.script;
    }
}

TEST_F(ChildTest, LongOutputDoesNotBlock) {
    fetchmail("head -c 100000 /dev/zero | tr '\\0' x; head -c 50000 /dev/zero >&2\n");
    FetchOutput out;
    ASSERT_EQ(run_fetchmail_child(&out), 0);
    // Each stream is kept up to 8192 bytes, yet the reader has to go on draining it. The 100000
    // bytes are more than a Linux pipe holds by default, so a reader that stopped at 8192 would
    // leave the child stuck in its write.
    EXPECT_EQ(out.out, std::string(8192, 'x'));
    EXPECT_EQ(out.err.size(), 8192u);
}

TEST_F(ChildTest, WholeRetrieval) {
    // The stand-in checks its configuration and delivers like fetchmail.
    fetchmail(
        "grep -q '^poll \"localhost\" proto pop3 user \"ann\" password \"pw\" keep$' "
        "\"$HOME/.fetchmailrc\" || { echo bad rc; exit 1; }\n"
        "[ \"$(stat -c %a \"$HOME/.fetchmailrc\")\" = 600 ] || { echo mode; exit 1; }\n"
        "printf 'MAIL FROM:<a@x>\\r\\nRCPT TO:<ann>\\r\\nDATA\\r\\nSubject: hi\\n\\nb\\n.\\r\\n' "
        ">>\"$HOME/.tmpmail\"\n"
        "echo '1 message for ann at localhost.'\n");
    put(mail("Inbox"), "");
    std::string status, seen;
    auto progress = [](const char *text, void *data) { *(std::string *)data += text; };
    ASSERT_EQ(retrieve_mail(account("pop3", "pw", "keep"), &status, progress, &seen), 0);
    EXPECT_EQ(status, "1 message for ann at localhost.");
    EXPECT_EQ(seen, "parsing messages");
    EXPECT_EQ(strip_dates(get(mail("Inbox"))), "From ann DATE\nSubject: hi\n\nb\n\n");
    EXPECT_EQ(access((dir + "/.fetchmailrc").c_str(), F_OK), -1);
    EXPECT_EQ(access(tmpmail().c_str(), F_OK), -1);
    EXPECT_EQ(get(mail("Inbox.index")), "0:0\nSubject: hi\n\n");
}

TEST_F(ChildTest, RetrievalKeepsMailTheInboxCannotTake) {
    fetchmail("printf 'MAIL FROM:<a@x>\\r\\nRCPT TO:<ann>\\r\\nDATA\\r\\nx\\n.\\r\\n' "
              ">>\"$HOME/.tmpmail\"\n");
    ASSERT_EQ(mkdir(mail("Inbox").c_str(), 0700), 0);
    std::string status;
    testing::internal::CaptureStderr();
    EXPECT_EQ(retrieve_mail(account("pop3", "pw", ""), &status, nullptr, nullptr), -1);
    // The next retrieval imports the kept file first, and refuses to fetch
    // more while the Inbox still cannot be written.
    EXPECT_EQ(retrieve_mail(account("pop3", "pw", ""), &status, nullptr, nullptr), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, "Cannot write the Inbox");
    // The script appends, so a second run would have left two messages here. A single one proves
    // that the second retrieval did not start fetchmail.
    EXPECT_EQ(get(tmpmail()), "MAIL FROM:<a@x>\r\nRCPT TO:<ann>\r\nDATA\r\nx\n.\r\n");
    rmdir(mail("Inbox").c_str());
    // This script delivers nothing, so the message that reaches the Inbox can only be the kept
    // one.
    fetchmail("echo none\n");
    ASSERT_EQ(retrieve_mail(account("pop3", "pw", ""), &status, nullptr, nullptr), 0);
    EXPECT_EQ(strip_dates(get(mail("Inbox"))), "From ann DATE\nx\n\n");
}

// A retrieval started in a child of its own; the child ends with 0 when it
// returned 0.
// A retrieval in a child process. With shown, the child first writes its
// pid as /proc shows it (which need not be fork's figure, in a pid
// namespace whose /proc is the parent's) and a newline to the file shown.
static pid_t retrieval_child(const MailConfig &config, const char *shown = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        if (shown) {
            char self[32] = {0};
            ssize_t n = readlink("/proc/self", self, sizeof self - 1);
            std::ofstream(shown) << (n > 0 ? self : "?") << '\n';
        }
        std::string status;
        _exit(retrieve_mail(config, &status, nullptr, nullptr) == 0 ? 0 : 1);
    }
    return pid;
}

// Polls done() for up to ten seconds.
template <class F> static bool within_10s(F done) {
    for (int i = 0; i < 1000; i++) {
        if (done()) return true;
        usleep(10000);
    }
    return done();
}

TEST_F(ChildTest, FetchmailThatOutlivesAKilledRetrievalIsWaitedFor) {
    // The first run holds its message open as fetchmail does, half written,
    // until "go" appears; later runs fetch nothing.
    fetchmail("if mkdir \"$HOME/once\" 2>/dev/null; then\n"
              "  exec 3>>\"$HOME/.tmpmail\"\n"
              "  printf 'MAIL FROM:<a@x>\\r\\nRCPT TO:<ann>\\r\\nDATA\\r\\nSubject: one\\n\\n"
              "first half\\n' >&3\n"
              "  while [ ! -e \"$HOME/go\" ]; do sleep 0.02; done\n"
              "  printf 'second half\\n.\\r\\n' >&3\n"
              "fi\n"
              "echo done\n");
    put(mail("Inbox"), "");
    pid_t first = -1, next = -1;
    int status = -1;
    // However the test ends, the stand-in and both children end with it:
    // left running they would hold the test's output open.
    struct Ending {
        std::function<void()> run;
        ~Ending() { run(); }
    } ending{[&] {
        put(dir + "/go", "");
        for (pid_t *p : {&first, &next})
            if (*p > 0 && waitpid(*p, &status, WNOHANG) == 0) kill(*p, SIGKILL), waitpid(*p, nullptr, 0);
    }};
    first = retrieval_child(account("pop3", "pw", ""));
    ASSERT_TRUE(within_10s([&] { return get(tmpmail()).find("first half") != std::string::npos; }));
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    first = -1;

    // The next retrieval, while the orphaned fetchmail still writes: it
    // either waits in flock (as /proc/PID/syscall shows; /proc/locks does
    // not list a waiter on every file system) or has run to its end.
    std::string shown = dir + "/next-pid", call;
    next = retrieval_child(account("pop3", "pw", ""), shown.c_str());
    ASSERT_TRUE(within_10s([&] {
        if (waitpid(next, &status, WNOHANG) == next) return next = -1, true;
        std::string pid = get(shown);
        if (pid.empty() || pid.back() != '\n') return false;
        call = get("/proc/" + pid.substr(0, pid.size() - 1) + "/syscall");
        return call.compare(0, std::to_string(SYS_flock).size() + 1,
                            std::to_string(SYS_flock) + " ") == 0;
    })) << "the retrieval's system call: " << call;
    put(dir + "/go", "");
    if (next > 0) waitpid(next, &status, 0), next = -1;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(strip_dates(get(mail("Inbox"))), "From ann DATE\nSubject: one\n\nfirst half\nsecond half\n\n");
    EXPECT_EQ(access(tmpmail().c_str(), F_OK), -1);
    EXPECT_EQ(get(mail("Inbox.index")), "0:0\nSubject: one\n\n");
}

// fetchmail inherits the retrieval's lock; a program started meanwhile
// for anything else does not, or it would hold back every later retrieval.
TEST_F(ChildTest, OnlyFetchmailInheritsTheRetrievalLock) {
    fetchmail("ls -l /proc/self/fd >\"$HOME/fetchmail-fds\"\necho done\n");
    put(mail("Inbox"), "");
    static std::string other_fds;
    auto start_other = [](const char *, void *) {
        RunLimits limits;
        limits.keep_out = 65536;
        RunResult run;
        run_shell("ls -l /proc/self/fd", limits, &run);
        other_fds = run.out;
    };
    std::string status;
    ASSERT_EQ(retrieve_mail(account("pop3", "pw", ""), &status, start_other, nullptr), 0);
    EXPECT_NE(get(dir + "/fetchmail-fds").find("quillo/.retrieve"), std::string::npos);
    ASSERT_NE(other_fds.find(" -> "), std::string::npos) << other_fds;
    EXPECT_EQ(other_fds.find("quillo/.retrieve"), std::string::npos) << other_fds;
}

TEST_F(ChildTest, RefusedSettingsRunNothing) {
    fetchmail("touch \"$HOME/ran\"\n");
    std::string status;
    EXPECT_EQ(retrieve_mail(account("pop3", "a\nb", ""), &status, nullptr, nullptr), -1);
    EXPECT_EQ(status, "Control characters in the mail settings");
    // The script would leave this mark if it were started, so its absence shows that the settings
    // are checked before the child runs.
    EXPECT_EQ(access((dir + "/ran").c_str(), F_OK), -1);
}

} // namespace
