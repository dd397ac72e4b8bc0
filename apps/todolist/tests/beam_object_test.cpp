// beam_object_test.cpp - the beam object's pieces that need no peer: creator ids, OBEX names,
// reading the file.
#include <fstream>

#include <orglib/obex_link.h>

#include "beam_object.h"
#include "test_support.h"

namespace {

using S = std::string;

// Checks the helpers behind beaming that work without a peer: choosing a creator id from a path,
// turning a name into two-byte units and back, and loading a file into a string. The first two are
// pure functions driven by tables of input and expected result. The file reader works in a
// temporary folder and also prints to stdout, so its output is captured and compared.
TEST(BeamObject, CreatorIds) {
    const struct {
        const char *path;
        uint32_t id;
        const char *line;
    } rows[] = {
        {"/tmp/plq-to-do.tod", 0x746F646F, "This is a todo file\n"},
        {"/tmp/plq-to-do-a1B2c3.tod", 0x746F646F, "This is a todo file\n"},
        {"notes.txt", 0x6D656D6F, "This is a Memo pad file\n"},
        {"card.vcf", 0x61646472, "This is a Address Book file\n"},
        {"cal.vcs", 0x64617465, "This is a Date Book file\n"},
        {"app.prc", 0x6C6E6368, "This is a Pilot resource file\n"},
        // the text after the first '.' decides
        {"archive.tar.vcf", 0x6D656D6F, "Unknown file type, defaulting to MEMO\n"},
        {"/home/a.b/x.vcf", 0x6D656D6F, "Unknown file type, defaulting to MEMO\n"},
        {"README", 0x6D656D6F, nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path);
        // Folder names take part in the search: in /home/a.b/x.vcf the text after the first dot is
        // b/x.vcf, which matches no known type.
        Creator_Id c = creator_for_path(r.path);
        EXPECT_EQ(c.id, r.id);
        // EXPECT_STREQ accepts two null pointers as equal, so the README row requires a null line,
        // not an empty one.
        EXPECT_STREQ(c.line, r.line);
    }
    // four letters read big-endian
    EXPECT_EQ(creator_for_path("x.tod").id, (uint32_t)('t' << 24 | 'o' << 16 | 'd' << 8 | 'o'));
}

TEST(BeamObject, UnicodeNames) {
    uint8_t buf[2 * MAX_REMOTE_NAME + 2];
    ASSERT_EQ(obex_unicode_name("todo.vcs", buf, sizeof buf), 18);
    EXPECT_EQ(S((char *)buf, 18), S("\0t\0o\0d\0o\0.\0v\0c\0s\0\0", 18));
    EXPECT_EQ(obex_unicode_name(S(99, 'x').c_str(), buf, sizeof buf), 200);
    EXPECT_EQ(obex_unicode_name(S(100, 'x').c_str(), buf, sizeof buf), -1);
    EXPECT_EQ(obex_unicode_text(buf, 200), S(99, 'x'));
    const struct {
        S bytes, text;
    } rows[] = {
        {S("\0a\0b\0\0\0c", 8), "ab"},     // up to the zero unit
        {S("\0a\0b", 4), "ab"},            // or the end
        {S("\0a\0", 3), "a"},              // an odd byte is dropped
        {S("\x01\x41\0\xe9", 4), "A\xe9"}, // low bytes only
        {S("\0n\x01\0\0.\0v", 8), "n"},   // a zero low byte ends the text
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(obex_unicode_text((const uint8_t *)r.bytes.data(), r.bytes.size()), r.text);
}

class BeamFile : public TempDirTest {};

TEST_F(BeamFile, ReadWholeFile) {
    S path = dir + "/x.tod";
    // The explicit length keeps the zero byte inside the data, so a reader that stopped there
    // would return 2 bytes instead of 5.
    std::ofstream(path, std::ios::binary) << S("ab\0cd", 5);
    S data;
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_whole_file(path.c_str(), &data), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "name=" + path + ", size=5\n");
    EXPECT_EQ(data, S("ab\0cd", 5));
    EXPECT_EQ(read_whole_file((dir + "/none").c_str(), &data), -1);
    chmod(path.c_str(), 0);
    if (geteuid() != 0) { // root reads anything
        testing::internal::CaptureStdout();
        EXPECT_EQ(read_whole_file(path.c_str(), &data), -1);
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
