// tonwell_test.cpp - tone lines, synthesis, block output, input lines and commands of tonwell.
#include "test_support.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <orglib/msg.h>

#include "commands.h"
#include "linebuf.h"
#include "tone.h"

namespace {

// The program's messages (orglib's msg_error and msg_perror), read back.
struct Errors : Capture {
    FILE *old = msg_stream(f);
    ~Errors() { msg_stream(old == stderr ? nullptr : old); }
};

// A tone state that writes its blocks into a temporary file.
struct Tone {
    ToneState t;
    FILE *sink = tmpfile();
    Tone(int rate = 48000, int block = 8192) {
        Errors err;
        EXPECT_EQ(tone_init(&t, fileno(sink), rate, block), 0);
    }
    ~Tone() {
        tone_free(&t);
        fclose(sink);
    }
    std::vector<int16_t> written() {
        off_t n = lseek(fileno(sink), 0, SEEK_END);
        std::vector<int16_t> s(n / 2);
        pread(fileno(sink), s.data(), n / 2 * 2, 0);
        return s;
    }
};

TEST(Tone, ExampleAmplitudesAndPeriod) {
    Tone tone;
    Errors err;
    ASSERT_EQ(parse_tone(&tone.t, "440:50:40:20::10\n"), 0) << err.text();
    EXPECT_EQ(tone.t.length, 109);
    struct {
        int number, amplitude;
    } want[] = {{109, 13636}, {1, 6818}, {2, 5454}, {3, 2727}, {5, 1363}, {0, 0}};
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(tone.t.table[k].number, want[k].number) << k;
        EXPECT_EQ(tone.t.table[k].amplitude, want[k].amplitude) << k;
    }
    EXPECT_EQ(tone.t.wave[0], 0);
    // A quarter period in: the fundamental and harmonic 3 (4 f) peak or
    // vanish together with the others at integer parts of their sines.
    int j = 27;
    double x = 2 * M_PI * j / 109;
    int expect = (int)(sin(x) * 13636) + (int)(sin(2 * x) * 6818) + (int)(sin(3 * x) * 5454) +
                 (int)(sin(4 * x) * 2727) + (int)(sin(6 * x) * 1363);
    EXPECT_EQ(tone.t.wave[j], expect);
}

TEST(Tone, LineErrors) {
    struct Row {
        const char *line;
        const char *message;
    } rows[] = {
        {"3\n", "Frequency too low\n"},
        {"0\n", "Frequency too low\n"},
        {"20000\n", "Frequency too high\n"},
        {"99999999999999999999\n", "Frequency too high\n"}, // no overflow
        {"12000:0:50\n", "hamonic <2> too high for sample rate <48000>\n"},
        {"440:50x\n", "illegal character <x> at <6>\n"},
        {"440 \n", "illegal character < > at <3>\n"},
        {"440:-5\n", "percentage <-5> for harmonic <1> too small\n"},
        {"440:5:-12\n", "percentage <-12> for harmonic <2> too small\n"},
    };
    for (auto &r : rows) {
        Tone tone;
        Errors err;
        EXPECT_EQ(parse_tone(&tone.t, r.line), -1) << r.line;
        EXPECT_EQ(err.text(), r.message) << r.line;
    }
}

TEST(Tone, GoodLines) {
    struct Row {
        const char *line;
        int length, entries;
    } rows[] = {
        {"4\n", 12000, 1},     {"16000\n", 3, 1},
        {"12000:0\n", 4, 1}, // a zero field counts a number, adds nothing
        {"440:::7\n", 109, 2}, {"440:4000000000000\n", 109, 2}, // saturates, no overflow
        {"440", 109, 1},                                        // the end of the text ends it too
    };
    for (auto &r : rows) {
        Tone tone;
        Errors err;
        ASSERT_EQ(parse_tone(&tone.t, r.line), 0) << r.line << err.text();
        EXPECT_EQ(tone.t.length, r.length) << r.line;
        int n = 0;
        while (tone.t.table[n].number) n++;
        EXPECT_EQ(n, r.entries) << r.line;
    }
}

TEST(Tone, FailingLineKeepsTheWave) {
    Tone tone;
    Errors err;
    ASSERT_EQ(parse_tone(&tone.t, "1000:30:20\n"), 0);
    std::vector<int16_t> before(tone.t.wave, tone.t.wave + tone.t.length);
    harmonic first = tone.t.table[1];
    for (const char *bad : {"300:10:10:10x\n", "12000:0:50\n", "3\n", "500:-1\n"})
        EXPECT_EQ(parse_tone(&tone.t, bad), -1) << bad;
    EXPECT_EQ(tone.t.length, 48);
    EXPECT_EQ(std::vector<int16_t>(tone.t.wave, tone.t.wave + 48), before);
    EXPECT_EQ(tone.t.table[1].number, first.number);
    EXPECT_EQ(tone.t.table[1].amplitude, first.amplitude);
}

TEST(Tone, SetUpRefusesUnusableDevices) {
    struct Row {
        int rate, block;
        const char *message;
    } rows[] = {
        {0, 8192, "initdsp(): Device gave a sample rate of 0\n"},
        {48000, 0, "initdsp(): Device gave a buffer size of 0\n"},
        {48000, -4, "initdsp(): Device gave a buffer size of -4\n"},
        {48000, 2147483000, "initharmonic(): Can not allocate buffer\n"},
        {2147483000, 8192, "initharmonic(): Can not allocate buffer\n"},
    };
    for (auto &r : rows) {
        ToneState t;
        Errors err;
        EXPECT_EQ(tone_init(&t, -1, r.rate, r.block), -1);
        EXPECT_EQ(err.text(), r.message);
        EXPECT_EQ(t.wave, nullptr);
    }
}

// Plays blocks of a tone and ends it; returns what reached the device.
std::vector<int16_t> play(Tone &tone, const char *line, int blocks) {
    Errors err;
    EXPECT_EQ(parse_tone(&tone.t, line), 0);
    fill_output(&tone.t);
    tone.t.playing = true;
    for (int b = 0; b < blocks; b++) EXPECT_EQ(playout(&tone.t), 0);
    finish_period(&tone.t);
    EXPECT_FALSE(tone.t.playing);
    EXPECT_EQ(err.text(), "");
    return tone.written();
}

TEST(Tone, EndsOnThePeriodBoundary) {
    struct Row {
        const char *line;
        int block, blocks;
    } rows[] = {
        {"440\n", 8192, 3}, {"440:30:10\n", 512, 7}, {"1000\n", 96, 1},
        {"1000\n", 96, 0},  {"500\n", 200, 5},       {"500\n", 192, 2}, // 192 bytes: one period
    };
    for (auto &r : rows) {
        Tone tone(48000, r.block);
        std::vector<int16_t> s = play(tone, r.line, r.blocks);
        size_t L = tone.t.length;
        // Whole periods, then nothing but silence.
        size_t sound = s.size();
        while (sound > 0 && s[sound - 1] == 0) sound--;
        EXPECT_EQ(sound % L, 0u) << r.line << r.block;
        for (size_t k = 0; k < sound; k++)
            ASSERT_EQ(s[k], tone.t.wave[k % L]) << r.line << " sample " << k;
        // A closing block only when the last one stopped inside a period.
        int closing = r.blocks * r.block % (2 * L) ? 1 : 0;
        EXPECT_EQ(s.size() * 2, (size_t)r.block * (r.blocks + closing)) << r.line << r.block;
    }
}

TEST(Tone, LongPeriodStopsWithTheBlock) {
    // 10 Hz: a period of 9600 bytes is longer than a 512-byte block, so
    // the closing block is plain wave and the tone stops before the end.
    Tone tone(48000, 512);
    std::vector<int16_t> s = play(tone, "10\n", 3);
    ASSERT_EQ(s.size(), 4u * 256);
    for (size_t k = 0; k < s.size(); k++) ASSERT_EQ(s[k], tone.t.wave[k]) << k;
}

TEST(Tone, FailedWriteStopsTheTone) {
    Tone tone;
    Errors err;
    ASSERT_EQ(parse_tone(&tone.t, "440\n"), 0);
    fill_output(&tone.t);
    tone.t.playing = true;
    tone.t.fd = open("/dev/null", O_RDONLY);
    EXPECT_EQ(playout(&tone.t), -1);
    EXPECT_FALSE(tone.t.playing);
    EXPECT_EQ(err.text(), "playout(): write failed: Bad file descriptor\n");
    close(tone.t.fd);
}

TEST(Tone, PauseBlocks) {
    Tone tone(48000, 8192);
    EXPECT_EQ(pause_blocks(&tone.t, 50), 5); // 0.5 s is 5.86 blocks
    EXPECT_EQ(pause_blocks(&tone.t, 100), 11);
    EXPECT_EQ(pause_blocks(&tone.t, 100000000), 11718750);
}

// Feeds chunks into a line buffer; returns the lines taken and "LONG" for
// each dropped line, and at the end the unfinished last line.
std::vector<std::string> lines_of(std::vector<std::string> chunks) {
    LineBuffer b = {};
    std::vector<std::string> got;
    char line[LINEBUF_LINE];
    for (auto &c : chunks) {
        size_t room;
        char *space = linebuf_space(&b, &room);
        size_t n = std::min(room, c.size());
        memcpy(space, c.data(), n);
        linebuf_added(&b, n);
        while (linebuf_take(&b, line)) got.push_back(line);
        if (linebuf_drop_long(&b)) got.push_back("LONG");
    }
    if (linebuf_take_last(&b, line)) got.push_back(line);
    return got;
}

TEST(LineBuffer, Table) {
    std::string x300(300, 'x'), x250(250, 'y');
    struct Row {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    } rows[] = {
        {{"440\nq\n"}, {"440\n", "q\n"}},
        {{"  \t\n\n v\r\r\nh\n"}, {"v\n", "h\n"}}, // CR ends a line too
        {{"44", "0:5", "0\n"}, {"440:50\n"}},
        {{x300 + "\n"}, {x300 + "\n"}},         // its end came along
        {{x300, "rest\nv\n"}, {"LONG", "v\n"}}, // the rest is dropped
        {{x300, "more", "rest\nv\n"}, {"LONG", "v\n"}},
        {{x250, "\n"}, {x250 + "\n"}},
        {{"v\n" + x300, "\n"}, {"v\n", x300 + "\n"}}, // moved: one more round
        {{"v\n" + x300, "x", "\nh\n"}, {"v\n", "LONG", "h\n"}},
        {{"e last"}, {"e last\n"}}, // end of input ends it
        {{x300}, {"LONG"}},
    };
    for (auto &r : rows) EXPECT_EQ(lines_of(r.chunks), r.lines) << r.chunks[0].substr(0, 20);
}

struct Session {
    Tone tone;
    Capture out;
    Errors err;
    TonwellSession s{&tone.t, out.f, true};
    void run(const char *line) { run_command(&s, line); }
};

TEST(Commands, TextCommands) {
    struct Row {
        const char *line, *out, *err;
        bool running;
    } rows[] = {
        {"echo  hi there\n", "hi there\n", "", true},
        {"e\n", "\n", "", true},
        {"v\n", "Tonwell: CLI tone generator version 0.06\n", "", true},
        {"version\n", "Tonwell: CLI tone generator version 0.06\n", "", true},
        {"V\n", "", "Unknown command <V>\n", true},
        {"C\n", "", "Unknown command <C>\n", true},
        {"z\x01\xe9\n", "", "Unknown command <z[01][e9]>\n", true},
        {"# 440\n", "", "", true},
        {"quit\n", "", "bye\n", false},
        {"Bye\n", "", "bye\n", false},
        {"x\n", "", "bye\n", false},
        {"p\n", "", "Pause not specified correctly\n", true},
        {"p -3\n", "", "Pause not specified correctly\n", true},
        {"pause 0\n", "", "Pause not specified correctly\n", true},
        {"silence\n", "", "", true},
        {"d\n", "", "", true}, // no tone yet: an empty period
    };
    for (auto &r : rows) {
        Session s;
        s.run(r.line);
        EXPECT_EQ(s.out.text(), r.out) << r.line;
        EXPECT_EQ(s.err.text(), r.err) << r.line;
        EXPECT_EQ(s.s.running, r.running) << r.line;
    }
    // A long line of unprintable bytes is shown whole.
    {
        Session s;
        std::string line = "z" + std::string(300, '\x01') + "\n", shown;
        for (int i = 0; i < 300; i++) shown += "[01]";
        s.run(line.c_str());
        EXPECT_EQ(s.err.text(), "Unknown command <z" + shown + ">\n");
    }
    Session s;
    s.run("c\n");
    EXPECT_NE(s.err.text(), "");
    EXPECT_EQ(s.err.text().find('\n'), s.err.text().size() - 1);
}

class Dump : public TempDirTest {};

TEST_F(Dump, Names) {
    const std::string &d = dir;
    Session s;
    s.run("1000\n");
    ASSERT_TRUE(s.tone.t.playing);
    s.run("d -\n");
    std::string out = s.out.text();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 48);
    EXPECT_EQ(out.substr(0, 14), " 00000\n 03915\n");
    s.run("d\n");
    EXPECT_EQ(s.out.text(), out + out);
    s.run(("d" + d + "/glued\n").c_str()); // no blank: right after the d
    s.run(("d   " + d + "/spaced\n").c_str());
    s.run(("dump " + d + "/x\n").c_str()); // names "ump <dir>/x"
    FILE *f = fopen((d + "/glued").c_str(), "r");
    ASSERT_TRUE(f);
    char line[16];
    int n = 0;
    while (fgets(line, sizeof line, f)) n++;
    fclose(f);
    EXPECT_EQ(n, 48);
    EXPECT_EQ(access((d + "/spaced").c_str(), F_OK), 0);
    EXPECT_EQ(s.err.text(), "dumpwave(): Can not open file: No such file or directory\n");
    EXPECT_EQ(s.out.text(), out + out);
}

TEST(Commands, DumpFormat) {
    Session s;
    s.tone.t.length = 4;
    int16_t w[] = {0, 12, -345, 30000};
    memcpy(s.tone.t.wave, w, sizeof w);
    s.run("d\n");
    EXPECT_EQ(s.out.text(), " 00000\n 00012\n-00345\n 30000\n");
}

TEST(Commands, PauseWritesWholeBlocks) {
    Session s;
    s.run("440\n");
    s.run("p 50\n");
    EXPECT_EQ(s.tone.written().size() * 2, 5u * 8192);
    s.run("s\n");
    EXPECT_FALSE(s.tone.t.playing);
    EXPECT_EQ(s.tone.written().size() * 2, 6u * 8192);
    s.run("3\n"); // a failing line with no tone: nothing more is written
    EXPECT_EQ(s.tone.written().size() * 2, 6u * 8192);
}

TEST(Commands, FailingLineStopsTheTone) {
    Session s;
    s.run("440\n");
    s.run("p 20\n");
    s.run("440:50x\n");
    EXPECT_FALSE(s.tone.t.playing);
    EXPECT_EQ(s.tone.t.length, 109);
    // The tone was ended on its boundary before the line was looked at.
    EXPECT_EQ(s.tone.written().size() * 2, 3u * 8192);
}

} // namespace
