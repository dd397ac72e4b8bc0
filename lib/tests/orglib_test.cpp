// orglib_test.cpp - atomic replacement, messages, home paths and the shell runner.
#include <orglib/files.h>
#include <orglib/msg.h>
#include <orglib/paths.h>
#include <orglib/run.h>

#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class FilesTest : public TempDirTest {};

// EXPECT is used because ASSERT cannot stand in a function that returns a value.
static std::string slurp(const std::string &p) {
    std::string s;
    EXPECT_EQ(read_file(p.c_str(), s), 0) << p;
    return s;
}

// Hidden entries count too, since the temporary names start with a dot.
static int count_entries(const std::string &dir) {
    int n = 0;
    DIR *d = opendir(dir.c_str());
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))) n++;
    closedir(d);
    return n;
}

TEST_F(FilesTest, ReplaceWritesAndKeepsOrSetsMode) {
    std::string p = dir + "/settings";
    ASSERT_EQ(replace_file(p.c_str(), "one\n", 4, 0644, 0), 0);
    EXPECT_EQ(slurp(p), "one\n");
    // 0600 differs from the 0644 passed next, so a kept mode can be told from a newly set one.
    chmod(p.c_str(), 0600);
    ASSERT_EQ(replace_file(p.c_str(), "two\n", 4, 0644, REPLACE_KEEP_MODE), 0);
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(replace_file(p.c_str(), "three\n", 6, 0644, 0), 0);
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    // umask returns the previous mask, the one in force during the replacement.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~(mode_t)umask(022));
    EXPECT_EQ(count_entries(dir), 1); // no temporary file left
}

TEST_F(FilesTest, LinkFollowedOrReplaced) {
    std::string target = dir + "/real", link = dir + "/link";
    ASSERT_EQ(replace_file(target.c_str(), "old", 3, 0644, 0), 0);
    ASSERT_EQ(symlink("real", link.c_str()), 0);
    ASSERT_EQ(replace_file(link.c_str(), "new", 3, 0644, REPLACE_FOLLOW_LINK), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(target), "new");
    // Without the flag the rename replaces the link itself, and its old target keeps "new".
    ASSERT_EQ(replace_file(link.c_str(), "own", 3, 0644, 0), 0);
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(target), "new");
}

TEST_F(FilesTest, LongNameGetsShortTemporaryName) {
    // With the whole 250-byte base in it, the temporary name would pass the usual limit of 255
    // bytes.
    std::string p = dir + "/" + std::string(250, 'g');
    ASSERT_EQ(replace_file(p.c_str(), "x", 1, 0644, 0), 0);
    EXPECT_EQ(slurp(p), "x");
}

TEST_F(FilesTest, StaleTemporaryOfDeadWriterRemoved) {
    // A child begins a replacement and dies without finishing it.
    std::string p = dir + "/game.sgf";
    pid_t pid = fork();
    if (pid == 0) {
        ReplaceFile rf;
        // Leaves at once, with neither commit nor abort, so the temporary file stays behind.
        _exit(replace_begin(&rf, p.c_str(), 0644, 0) == 0 ? 0 : 1);
    }
    int st;
    // The child must be reaped first: kill with signal 0 still succeeds on a zombie, and the file
    // would be kept.
    waitpid(pid, &st, 0);
    ASSERT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(count_entries(dir), 1);
    ASSERT_EQ(replace_file(p.c_str(), "x", 1, 0644, 0), 0);
    EXPECT_EQ(count_entries(dir), 1); // only the file itself
}

TEST_F(FilesTest, FailureLeavesTargetAndReportsErrno) {
    std::string p = dir + "/missing/file";
    EXPECT_EQ(replace_file(p.c_str(), "x", 1, 0644, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    // Each write to /dev/full fails with ENOSPC.
    int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_all(fd, "abc", 3), -1);
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

TEST(Msg, Formats) {
    Capture c;
    FILE *old = msg_stream(c.f);
    msg_name("prog");
    msg_error("plain %d", 1);
    msg_error("with newline\n");
    errno = ENOENT;
    msg_perror("open %s", "/x");
    EXPECT_EQ(errno, ENOENT);
    msg_errno(EACCES, "save");
    msg_plain("\nbare %s\n", "/y");
    errno = EPIPE;
    msg_plain_perror("pipe");
    EXPECT_EQ(errno, EPIPE);
    msg_name(nullptr);
    msg_error("no name");
    msg_stream(old == stderr ? nullptr : old);
    EXPECT_EQ(c.text(), "prog: plain 1\nprog: with newline\n"
                        "prog: open /x: No such file or directory\n"
                        "prog: save: Permission denied\n\nbare /y\npipe: Broken pipe\nno name\n");
}

TEST(Msg, LongTextWhole) {
    Capture c;
    FILE *old = msg_stream(c.f);
    msg_name("prog");
    // Longer than the 256-byte first buffer, so msg_verror has to format a second time.
    std::string long_text(5000, 'x');
    msg_error("<%s>", long_text.c_str());
    msg_name(nullptr);
    msg_stream(old == stderr ? nullptr : old);
    EXPECT_EQ(c.text(), "prog: <" + long_text + ">\n");
}

TEST(Paths, Home) {
    // An unset HOME comes back as an empty one, which home_dir treats alike.
    std::string saved = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(home_path(".to-do"), "/home/u/.to-do");
    struct {
        const char *in, *out;
    } rows[] = {{"~", "/home/u"},         {"~/a/b", "/home/u/a/b"}, {"~user/a", "~user/a"},
                {"/abs/~/x", "/abs/~/x"}, {"$HOME/x", "$HOME/x"},   {"rel", "rel"}};
    for (auto &r : rows) EXPECT_EQ(expand_tilde(r.in), r.out) << r.in;
    setenv("HOME", saved.c_str(), 1);
}

TEST(Run, LimitsStdinAndStatus) {
    RunLimits limits;
    limits.keep_out = 3;
    limits.keep_err = 5;
    limits.null_stdin = true;
    RunResult r;
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_shell("echo abcdef; echo 0123456789 >&2; cat; exit 4", limits, &r), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // not passed on
    EXPECT_EQ(r.out, "abc");
    EXPECT_EQ(r.err, "01234");
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 4);
    // Standard error passed on whole, beyond what is kept.
    limits.pass_err = true;
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_shell("echo 0123456789 >&2", limits, &r), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "0123456789\n");
    EXPECT_EQ(r.err, "01234");
    EXPECT_EQ(r.status, 0);
}

TEST(Run, NullStdinLeavesNoExtraDescriptor) {
    // the shell lists its own descriptors: /dev/null on standard input
    // adds none beside those it has without it
    RunLimits limits;
    limits.keep_out = 4096;
    RunResult plain, null;
    const char *list = "ls /proc/$$/fd";
    ASSERT_EQ(run_shell(list, limits, &plain), 0);
    limits.null_stdin = true;
    ASSERT_EQ(run_shell(list, limits, &null), 0);
    EXPECT_EQ(null.out, plain.out);
}

// Where SIGCHLD is ignored the status still comes back, and the disposition
// is ignored again afterwards.
TEST(Run, StatusWhenSigchldIgnored) {
    SigchldIgnored ignored;
    RunResult r;
    ASSERT_EQ(run_shell("exit 3", RunLimits(), &r), 0);
    EXPECT_EQ(ignored.restore(), SIG_IGN);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 3);
}

// What a process inherits, as the program itself reads it from
// /proc/self/status (a shell would not do: it sets its own mask and
// SIGCHLD first). On standard output.
static const char *STATE[] = {"grep", "-E", "^(SigBlk|SigIgn|Umask):", "/proc/self/status",
                              nullptr};

static unsigned long long status_bits(const std::string &text, const char *name) {
    size_t at = text.find(std::string(name) + ":\t");
    if (at == std::string::npos) return 0;
    return strtoull(text.c_str() + at + strlen(name) + 2, nullptr, 16);
}

static bool has_bit(const std::string &text, const char *name, int sig) {
    return (status_bits(text, name) >> (sig - 1)) & 1;
}

// What a process changed for itself (a blocked signal, an ignored one, its
// umask) reaches the child only where StartHow does not name it; the
// caller's own state is as it was afterwards. SIGCHLD ignored by the caller
// is at its default in a program run and waited for.
TEST(Start, ChildGetsOursUnlessNamed) {
    SigchldIgnored ignored;
    sigset_t usr1, before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, &before);
    struct sigaction ign = {}, old_pipe;
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &old_pipe);
    mode_t old_umask = umask(077);

    StartHow plain, clean;
    clean.unblock_all = true;
    clean.default_signals = {SIGPIPE};
    clean.umask = 022;
    struct {
        const StartHow *how;
        bool usr1_blocked, pipe_ignored;
        const char *umask;
    } rows[] = {{&plain, true, true, "Umask:\t0077"}, {&clean, false, false, "Umask:\t0022"}};
    std::string got[2];
    int st[2];
    for (int i = 0; i < 2; i++) {
        testing::internal::CaptureStdout();
        st[i] = run_program("/bin/grep", STATE, *rows[i].how);
        got[i] = testing::internal::GetCapturedStdout();
    }

    EXPECT_EQ(umask(old_umask), 077);
    struct sigaction pipe_now;
    sigaction(SIGPIPE, &old_pipe, &pipe_now);
    EXPECT_EQ(pipe_now.sa_handler, SIG_IGN);
    sigset_t now;
    sigprocmask(SIG_SETMASK, &before, &now);
    EXPECT_TRUE(sigismember(&now, SIGUSR1));
    EXPECT_EQ(ignored.restore(), SIG_IGN);

    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(st[i], 0);
        EXPECT_EQ(has_bit(got[i], "SigBlk", SIGUSR1), rows[i].usr1_blocked) << got[i];
        EXPECT_EQ(has_bit(got[i], "SigIgn", SIGPIPE), rows[i].pipe_ignored) << got[i];
        EXPECT_FALSE(has_bit(got[i], "SigIgn", SIGCHLD)) << got[i];
        EXPECT_NE(got[i].find(rows[i].umask), std::string::npos) << got[i];
    }
}

class StartTest : public TempDirTest {};

// The wait status as it comes, a program found through PATH, and a program
// that cannot be run: status 1 and the line exec_failed names.
TEST_F(StartTest, RunProgramStatusAndExecFailure) {
    put_file("tool", "#!/bin/sh\nexit 6\n", 0700);
    std::string saved = getenv("PATH");
    setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
    msg_name("prog");
    StartHow found, missing;
    found.search_path = true;
    missing.search_path = true;
    missing.exec_failed = "execvp";
    const char *tool[] = {"tool", nullptr};
    const char *none[] = {"no-such-tool", nullptr};
    testing::internal::CaptureStderr();
    int st_found = run_program("tool", tool, found);
    int st_missing = run_program("no-such-tool", none, missing);
    int st_quiet = run_program("/no/such/file", none, StartHow());
    std::string said = testing::internal::GetCapturedStderr();
    setenv("PATH", saved.c_str(), 1);
    msg_name(nullptr);
    struct {
        int st, code;
    } rows[] = {{st_found, 6}, {st_missing, 1}, {st_quiet, 1}};
    for (auto &r : rows) {
        ASSERT_TRUE(WIFEXITED(r.st)) << r.st;
        EXPECT_EQ(WEXITSTATUS(r.st), r.code);
    }
    EXPECT_EQ(said, "prog: execvp: No such file or directory\n");
    EXPECT_EQ(run_shell_waited("kill -TERM $$"), SIGTERM);
}

// Points our standard output at path while fn runs.
template <class Fn> static void stdout_to(const std::string &path, Fn fn) {
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    fn();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

// Waits up to 10 s for the file at path to hold want; gives what it holds.
static std::string wait_for_text(const std::string &path, const char *want) {
    std::string got;
    for (int i = 0; i < 1000; i++) {
        read_file(path.c_str(), got);
        if (got.find(want) != std::string::npos) break;
        usleep(10000);
    }
    return got;
}

// A detached program is no child of ours: once start_detached has returned
// we have none left while the program still runs (cat waits for a writer
// of its fifo, which we open only afterwards). It has SIGCHLD as we have
// it.
TEST_F(StartTest, DetachedIsNotOurChild) {
    std::string fifo = dir + "/fifo", out = dir + "/out", state = dir + "/state";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const char *cat[] = {"cat", fifo.c_str(), nullptr};
    int r = -1;
    stdout_to(out, [&] { r = start_detached("/bin/cat", cat, StartHow()); });
    ASSERT_EQ(r, 0);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    int w = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(w, 0);
    EXPECT_EQ(write_all(w, "went\n", 5), 0);
    close(w);
    EXPECT_EQ(wait_for_text(out, "went\n"), "went\n");

    SigchldIgnored ignored;
    stdout_to(state, [&] { r = start_detached("/bin/grep", STATE, StartHow()); });
    EXPECT_EQ(ignored.restore(), SIG_IGN);
    ASSERT_EQ(r, 0);
    std::string got = wait_for_text(state, "SigIgn");
    EXPECT_TRUE(has_bit(got, "SigIgn", SIGCHLD)) << got;
}

static void ignore_usr1(int) {}

// Each break of the wait makes the file the child waits for.
static void mark_break(void *path) {
    close(open((const char *)path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
}

// A signal breaks the wait: the caller hears of it and the wait goes on to
// the status. A child collected already gives -1 with ECHILD.
TEST_F(StartTest, WaitChildGoesOnAfterSignals) {
    struct sigaction sa = {}, old;
    sa.sa_handler = ignore_usr1; // no SA_RESTART: waitpid ends with EINTR
    sigaction(SIGUSR1, &sa, &old);
    // signals until one came while we waited (status 5), for 10 s at most (7)
    std::string ack = dir + "/ack";
    std::string loop = "for i in $(seq 200); do [ -e '" + ack +
                       "' ] && exit 5; kill -USR1 $PPID; sleep 0.05; done; exit 7";
    const char *argv[] = {"sh", "-c", loop.c_str(), nullptr};
    pid_t pid = start_program("/bin/sh", argv, StartHow());
    ASSERT_GT(pid, 0);
    int st = wait_child(pid, mark_break, (void *)ack.c_str());
    sigaction(SIGUSR1, &old, nullptr);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 5);
    errno = 0;
    EXPECT_EQ(wait_child(pid), -1);
    EXPECT_EQ(errno, ECHILD);
}
