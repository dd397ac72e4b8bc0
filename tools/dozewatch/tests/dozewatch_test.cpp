// dozewatch_test.cpp - options, configuration words, interrupt scans and idle accounting.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "idle.h"
#include "scan.h"
#include "settings.h"

namespace {

// Exercises the option parser, the configuration reader, the interrupt scanner and the idle
// counter, mostly on strings held in memory. parse() builds an argv around the given words, while
// sleeptime_of() and scan_text() present text as a stream. The table tests walk rows of input and
// expected result. The scan and idle tests carry one state object from call to call, so the order
// of the calls within a test is part of what is checked.
struct Parsed {
    ParseResult result;
    DozewatchSettings s;
    // sleep_command points into these; held on the heap so that they stay
    // put when the result is moved
    std::shared_ptr<std::vector<std::string>> words;
};

// Puts the program name in front, since getopt_long starts at argv[1], and ends argv with a null
// pointer as main() would receive it. {"-c", "0"} therefore arrives with an argc of 3.
Parsed parse(std::vector<std::string> words) {
    Parsed p;
    p.words = std::make_shared<std::vector<std::string>>(std::move(words));
    p.words->insert(p.words->begin(), "dozewatch");
    std::vector<char *> argv;
    // The pointers lead straight into the strings, so the vector must not grow or change its
    // strings after this loop. getopt may reorder argv, but that moves only the pointers.
    for (auto &w : *p.words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    settings_default(&p.s);
    // Usage text and option errors are captured and thrown away to keep them out of the test log;
    // the tests look at the result and the settings alone.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    p.result = parse_options((int)p.words->size(), argv.data(), &p.s);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return p;
}

TEST(Options, Defaults) {
    Parsed p = parse({});
    EXPECT_EQ(p.result, PARSE_RUN);
    EXPECT_EQ(p.s.unused_timeout, 120);
    EXPECT_STREQ(p.s.sleep_command, "echo 1 > /proc/sys/pm/sleep");
    EXPECT_EQ(p.s.check_period, 10);
    EXPECT_TRUE(p.s.autoprobe);
    EXPECT_TRUE(p.s.daemonize);
    EXPECT_FALSE(p.s.debug);
}

TEST(Options, Table) {
    struct Row {
        std::vector<std::string> args;
        ParseResult result;
    } rows[] = {
        {{"-i", "300"}, PARSE_FAIL},
        {{"-i", "-1"}, PARSE_FAIL},
        {{"-i", "254"}, PARSE_RUN},
        {{"-c", "0"}, PARSE_FAIL},
        {{"--check-period=-3"}, PARSE_FAIL},
        {{"-s", "/bin/true"}, PARSE_RUN}, // as the usage line offers it
        {{"-s", "/bin/true", "stray"}, PARSE_FAIL},
        {{"stray"}, PARSE_FAIL},
        {{"-h"}, PARSE_HELP},
        {{"--help"}, PARSE_HELP},
        {{"-x"}, PARSE_RUN}, // unknown options are only reported
        {{"-w", "-U", "5", "--ac-unused=7"}, PARSE_RUN},
    };
    // The first word labels a failing row, so each row needs at least one.
    for (auto &r : rows) EXPECT_EQ(parse(r.args).result, r.result) << r.args[0];
}

TEST(Options, Values) {
    Parsed p = parse({"-n", "-d", "-u", "30", "-c", "5", "--sleep-command=/bin/true"});
    ASSERT_EQ(p.result, PARSE_RUN);
    EXPECT_FALSE(p.s.daemonize);
    EXPECT_TRUE(p.s.debug);
    EXPECT_EQ(p.s.unused_timeout, 30);
    EXPECT_EQ(p.s.check_period, 5);
    EXPECT_STREQ(p.s.sleep_command, "/bin/true");
}

TEST(Options, ShortAndLongSleepCommand) {
    // The temporary Parsed lives until the end of the statement, so sleep_command still points at
    // live words while it is compared.
    EXPECT_STREQ(parse({"-s", "/bin/true"}).s.sleep_command, "/bin/true");
    EXPECT_STREQ(parse({"-s/bin/false"}).s.sleep_command, "/bin/false");
    EXPECT_STREQ(parse({"--sleep-command", "a b"}).s.sleep_command, "a b");
}

// -a is tried on both sides of -i, because the decision about autoprobe must not depend on which
// came first.
TEST(Options, IrqTurnsAutoprobeOffUnlessAuto) {
    Parsed p = parse({"-i", "5", "--irq", "7"});
    EXPECT_FALSE(p.s.autoprobe);
    EXPECT_TRUE(p.s.watched_irqs[5]);
    EXPECT_TRUE(p.s.watched_irqs[7]);
    EXPECT_FALSE(p.s.watched_irqs[6]);
    EXPECT_TRUE(parse({"-i", "5", "-a"}).s.autoprobe);
    EXPECT_TRUE(parse({"-a", "-i", "5"}).s.autoprobe);
}

// The cast is there because fmemopen takes a non-const buffer, even for reading. The length leaves
// out the terminating null, so the parser meets the end of file right after the last character.
int sleeptime_of(const char *text) {
    FILE *f = fmemopen((void *)text, strlen(text), "r");
    int n = parse_sleeptime(f);
    fclose(f);
    return n;
}

// Separates a word that is present with an unusable value (SLEEPTIME_BAD) from a text where it is
// not found (SLEEPTIME_NONE). The value may have 7 characters: 9999999 passes and 12345678 does
// not. The word is matched with its case, and 0 is a valid value.
TEST(Config, Words) {
    struct Row {
        const char *text;
        int want;
    } rows[] = {
        {"sleeptime 300\n", 300},
        {"  sleeptime\t45\nother 1\n", 45},
        {"sleeptime 0\n", 0},
        {"sleeptime 9999999", 9999999},
        {"sleeptime 12345678\n", SLEEPTIME_BAD}, // more than 7 characters
        {"sleeptime abc\n", SLEEPTIME_BAD},      // not a zero
        {"sleeptime 30s\n", SLEEPTIME_BAD},
        {"sleeptime -5\n", SLEEPTIME_BAD},
        {"sleeptime\n", SLEEPTIME_BAD},
        {"idletime 300\n", SLEEPTIME_NONE},
        {"Sleeptime 300\n", SLEEPTIME_NONE},
        {"sleeptimesleeptime 300\n", SLEEPTIME_NONE}, // longer than 15
        {"", SLEEPTIME_NONE},
    };
    for (auto &r : rows) EXPECT_EQ(sleeptime_of(r.text), r.want) << r.text;
}

// A file that is not there counts as one without the setting, not as a bad value.
TEST(Config, MissingFile) {
    EXPECT_EQ(read_sleeptime("/nonexistent/dozewatch.conf"), SLEEPTIME_NONE);
}

// The last two rows must not be counted: 300 lies above 254, the highest number kept, and NMI is
// not a number.
const char table[] = "           CPU0       \n"
                     "  0:      41234          XT-PIC  timer\n"
                     "  1:         10          XT-PIC  keyboard\n"
                     "  5:        100          XT-PIC  eth0\n"
                     " 12:          0          XT-PIC  vr41xxtpanel\n"
                     "300:         99          XT-PIC  mouse\n"
                     "NMI:          0\n";

// The counts stay in st between calls, which is why scanning the same text a second time reports
// no activity.
bool scan_text(ScanState *st, const DozewatchSettings *s, const char *text) {
    FILE *f = fmemopen((void *)text, strlen(text), "r");
    bool a = scan_interrupts(st, s, f);
    fclose(f);
    return a;
}

TEST(Scan, AutoprobeWatchesDeviceNames) {
    DozewatchSettings s;
    settings_default(&s);
    s.watched_irqs[5] = true; // ignored while autoprobe is on
    // Counts start at 0, so a watched interrupt that is already above 0 looks like activity on the
    // first scan.
    ScanState st = {};
    EXPECT_TRUE(scan_text(&st, &s, table)); // keyboard's 10 is new
    EXPECT_EQ(st.counts[1], 10);
    EXPECT_EQ(st.counts[0], 0); // the timer is not an input device
    EXPECT_FALSE(scan_text(&st, &s, table));
    std::string t = table;
    t.replace(t.find("100"), 3, "101"); // eth0 moves: not watched
    EXPECT_FALSE(scan_text(&st, &s, t.c_str()));
    // The search text runs on into the device name so that it hits row 12 and not another 0. Two
    // characters replace two, which keeps the columns in place.
    t.replace(t.find(" 0          XT-PIC  vr41"), 2, " 7");
    EXPECT_TRUE(scan_text(&st, &s, t.c_str()));
    EXPECT_EQ(st.counts[12], 7);
}

// With autoprobe off the device name plays no part: eth0 is counted because 5 is watched, and the
// keyboard's count stays at 0.
TEST(Scan, WatchedNumbers) {
    DozewatchSettings s;
    settings_default(&s);
    s.autoprobe = false;
    s.watched_irqs[5] = true;
    ScanState st = {};
    EXPECT_TRUE(scan_text(&st, &s, table));
    EXPECT_EQ(st.counts[5], 100);
    EXPECT_EQ(st.counts[1], 0);
    EXPECT_FALSE(scan_text(&st, &s, table));
    // A watched interrupt still at 0 is no activity on the first scan.
    s.watched_irqs[5] = false;
    s.watched_irqs[12] = true;
    // A new state keeps the earlier scans of interrupt 5 out of this check.
    ScanState fresh = {};
    EXPECT_FALSE(scan_text(&fresh, &s, table));
}

// Two CPUs and long chip names: the device name lies beyond the first 63
// characters and the counts move on the second CPU only.
const char wide_table[] = "           CPU0       CPU1       \n"
                          "  1:          5         10   IO-APIC    1-edge      "
                          "i8042-controller-with-a-long-name keyboard\n"
                          "  5:        100        200   IO-APIC    5-fasteoi   "
                          "a-network-card-with-a-long-chip-name eth0\n"
                          " 12:          0          0   IO-APIC   12-edge      "
                          "some-other-long-chip-name-for-the-pad mouse\n";

TEST(Scan, WholeLinesAndEveryCpu) {
    DozewatchSettings s;
    settings_default(&s);
    ScanState st = {};
    EXPECT_TRUE(scan_text(&st, &s, wide_table));
    EXPECT_EQ(st.counts[1], 15u); // 5 + 10
    EXPECT_EQ(st.counts[5], 0u);  // eth0 is no input device
    EXPECT_FALSE(scan_text(&st, &s, wide_table));
    std::string t = wide_table;
    // The sum becomes 5 + 11 = 16. A scanner reading the first column alone would still see 5 and
    // miss the change.
    t.replace(t.find("10   IO-APIC    1-edge"), 2, "11"); // CPU1 only
    EXPECT_TRUE(scan_text(&st, &s, t.c_str()));
    EXPECT_EQ(st.counts[1], 16u);

    s.autoprobe = false;
    s.watched_irqs[5] = true; // -i 5
    ScanState numbers = {};
    EXPECT_TRUE(scan_text(&numbers, &s, wide_table));
    // 100 + 200 over both CPUs; the 201 put in below makes it 301.
    EXPECT_EQ(numbers.counts[5], 300u);
    t = wide_table;
    t.replace(t.find("200"), 3, "201");
    EXPECT_TRUE(scan_text(&numbers, &s, t.c_str()));
    EXPECT_EQ(numbers.counts[5], 301u);
}

TEST(Scan, LineTable) {
    DozewatchSettings s;
    settings_default(&s);
    s.autoprobe = false;
    for (int i = 0; i < IRQ_COUNT; i++) s.watched_irqs[i] = true;
    struct Row {
        const char *line;
        int ncpu;
        int irq; // -1: the line is not considered
        unsigned long long sum;
    } rows[] = {
        {"  3:  7  8  9  XT-PIC  serial\n", 3, 3, 24},
        {"  3:  7  8  9  XT-PIC  serial\n", 2, 3, 15}, // the header names two CPUs
        {"  3:  7  8  9  XT-PIC  serial\n", 0, 3, 24}, // no header: all counts
        {"  4:  7  1-edge  serial\n", 0, 4, 7},        // "1-edge" is no count
        {"  6:  4294967295  4294967295  x\n", 2, 6, 8589934590ull},
        {"254:  1\n", 1, 254, 1},
        {"255:  1\n", 1, -1, 0},
        {" -1:  1\n", 1, -1, 0},
        {"NMI:  1  2  Non-maskable interrupts\n", 2, -1, 0},
        {"  7: IO-APIC\n", 2, -1, 0},
        {"  7 :  5\n", 1, -1, 0},
    };
    for (auto &r : rows) {
        ScanState st = {};
        bool a = scan_line(&st, &s, r.line, r.ncpu);
        EXPECT_EQ(a, r.irq >= 0) << r.line;
        if (r.irq >= 0) {
            EXPECT_EQ(st.counts[r.irq], r.sum) << r.line;
        }
    }
    EXPECT_TRUE(is_autoprobe_line("4: 1 ttyS serial"));
    EXPECT_FALSE(is_autoprobe_line("4: 1 eth0"));
}

TEST(Scan, CpuHeader) {
    EXPECT_EQ(count_cpu_columns("           CPU0       \n"), 1);
    EXPECT_EQ(count_cpu_columns("  CPU0  CPU1  CPU2  CPU3\n"), 4);
    EXPECT_EQ(count_cpu_columns("  1:  5  XT-PIC  keyboard\n"), 0);
    EXPECT_EQ(count_cpu_columns(""), 0);
    // A table without a header is read from its first line.
    DozewatchSettings s;
    settings_default(&s);
    ScanState st = {};
    EXPECT_TRUE(scan_text(&st, &s, "  1:  5  6  XT-PIC  keyboard\n"));
    // Without a header the number of CPUs is unknown, so both columns are added: 5 + 6 = 11.
    EXPECT_EQ(st.counts[1], 11u);
}

TEST(Idle, SleepsOnTheThirdQuietScan) {
    // -u 30 -c 10; the first scan sees the counts move.
    IdleState st = {};
    bool quiet[] = {false, true, true, true};
    int due_at = -1;
    // idle runs 0, 10, 20, 30 over the four scans, and reaching the limit of 30 is enough to be
    // due. due_at keeps the first hit, at i = 3.
    for (int i = 0; i < 4; i++) {
        idle_scanned(&st, !quiet[i], 10);
        if (idle_due(&st, 30) && due_at < 0) due_at = i;
    }
    EXPECT_EQ(due_at, 3);
    idle_slept(&st);
    EXPECT_EQ(st.idle, 0);
    EXPECT_FALSE(st.have_wake);
}

// 20 seconds have built up when the active scan comes. It clears them all, so the next quiet scan
// gives 10 and not 30.
TEST(Idle, ActivityRestartsTheCount) {
    IdleState st = {};
    idle_scanned(&st, false, 10);
    idle_scanned(&st, false, 10);
    idle_scanned(&st, true, 10);
    EXPECT_EQ(st.idle, 0);
    idle_scanned(&st, false, 10);
    EXPECT_EQ(st.idle, 10);
}

// idle_woke() compares the time with that of the call before and returns the gap if it exceeds the
// period by more than one second, else 0. Here 1023 - 1011 = 12 and 1083 - 1023 = 60 are gaps. A
// gap also clears the idle count, while a normal period leaves it alone.
TEST(Idle, GapMeansTheDeviceSlept) {
    IdleState st = {};
    EXPECT_EQ(idle_woke(&st, 1000, 10), 0); // nothing known before
    idle_scanned(&st, false, 10);
    EXPECT_EQ(idle_woke(&st, 1011, 10), 0); // 11 s: a normal period
    EXPECT_EQ(st.idle, 10);
    EXPECT_EQ(idle_woke(&st, 1023, 10), 12); // 12 s: more than 10 + 1
    EXPECT_EQ(st.idle, 0);
    idle_scanned(&st, false, 10);
    EXPECT_EQ(idle_woke(&st, 1083, 10), 60);
    EXPECT_EQ(st.idle, 0);
    // After the sleep command the next gap is not taken for a suspend.
    idle_slept(&st);
    // 5000 - 1083 would be a gap of 3917 seconds if the earlier time were still held.
    EXPECT_EQ(idle_woke(&st, 5000, 10), 0);
}

// Adding 10 would pass 2147483647, the largest 32-bit int, and signed overflow is undefined. The
// count stays where it is, still above any real limit.
TEST(Idle, CountSaturates) {
    IdleState st = {};
    st.idle = 2147483640;
    idle_scanned(&st, false, 10);
    EXPECT_EQ(st.idle, 2147483640);
}

} // namespace
