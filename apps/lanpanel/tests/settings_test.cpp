// settings_test.cpp - the settings record, its input rule and the file image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings.h"

namespace {

// Puts blanks in front of v until it is w columns wide, as a value stands in the image. v must not
// be longer than w: the unsigned subtraction would wrap to a huge count.
std::string pad(const std::string &v, size_t w) {
    return std::string(w - v.size(), ' ') + v;
}

// Takes a pointer because formatting may change the record itself, as MarkerTextIsEmptied checks.
std::string image(LanSettings *rec) {
    char buf[LAN_INI_SIZE + 1];
    // Filled with X so that the zero checked at the end can only have been written by
    // format_settings.
    memset(buf, 'X', sizeof buf);
    format_settings(rec, buf);
    EXPECT_EQ(buf[LAN_INI_SIZE], '\0');
    return std::string(buf, LAN_INI_SIZE);
}

} // namespace

TEST(ValueRule, Table) {
    // A named string and not a temporary: the table keeps only its c_str(), so the characters must
    // live until the loop is done.
    static const std::string a39(39, 'a');
    struct {
        const char *text;
        size_t limit;
        bool ok;
    } cases[] = {
        {"", 39, true},
        {"10.0.0.2", 39, true},
        {"fe80::1", 39, true},
        {"time-a.example.org", 79, true},
        {"Host9", 79, true},
        {"a b", 79, false},
        {"a;reboot", 79, false},
        {"$(id)", 79, false},
        {"a\nb", 79, false},
        {"a/b", 79, false},
        {"caf\xc3\xa9", 79, false},
        {"-f", 79, false}, // would be an option
        {"--------", 39, false},
        {"a-", 79, true},
        {a39.c_str(), 39, true},
    };
    for (auto &c : cases) EXPECT_EQ(lan_value_ok(c.text, c.limit), c.ok) << '"' << c.text << '"';
    std::string forty(40, 'a');
    // The limit is the longest length accepted, not a buffer size: 39 characters pass at 39 in the
    // table, 40 fail there and pass at 79.
    EXPECT_FALSE(lan_value_ok(forty.c_str(), 39));
    EXPECT_TRUE(lan_value_ok(forty.c_str(), 79));
}

TEST(ValueRule, RefusedTextLeavesFieldAsItWas) {
    LanSettings rec{};
    ASSERT_EQ(lan_set_field(rec.ip, sizeof rec.ip, "10.0.0.2"), 0);
    std::string forty(40, '1');
    EXPECT_EQ(lan_set_field(rec.ip, sizeof rec.ip, forty.c_str()), -1);
    // One trailing blank is enough for a refusal; the text is not trimmed to make it fit.
    EXPECT_EQ(lan_set_field(rec.ip, sizeof rec.ip, "10.0.0.2 "), -1);
    EXPECT_STREQ(rec.ip, "10.0.0.2");
    // Empty text is a valid value and clears the field, unlike a refusal, which keeps the old one.
    EXPECT_EQ(lan_set_field(rec.ip, sizeof rec.ip, ""), 0);
    EXPECT_STREQ(rec.ip, "");
}

TEST(SettingsImage, AddressOnly) {
    LanSettings rec{};
    strcpy(rec.ip, "10.0.0.2");
    std::string want = pad("10.0.0.2", 40);
    // An empty field is written as eight dashes, so it still counts as a word when the image is
    // read. Six fields of 40 columns and three of 80 make 480 bytes.
    for (int i = 0; i < 5; i++) want += pad("--------", 40);
    for (int i = 0; i < 3; i++) want += pad("--------", 80);
    EXPECT_EQ(image(&rec), want);

    LanSettings back{};
    // An old value shows that a marker in the file empties the field and is not just skipped.
    // Markers count as read fields too, hence 9.
    strcpy(back.dns2, "stale");
    EXPECT_EQ(parse_settings(&back, want.data(), want.size()), 9);
    EXPECT_STREQ(back.ip, "10.0.0.2");
    EXPECT_STREQ(back.netmask, "");
    EXPECT_STREQ(back.dns2, "");
    EXPECT_STREQ(back.time_server, "");
}

TEST(SettingsImage, EveryFieldInPlaceAndBack) {
    LanSettings rec{};
    std::string host(39, 'h');
    strcpy(rec.ip, "192.0.2.1");
    strcpy(rec.netmask, "255.255.255.0");
    strcpy(rec.gateway, "192.0.2.254");
    strcpy(rec.dns1, "192.0.2.53");
    strcpy(rec.dns2, "fe80::53");
    strcpy(rec.dns3, std::string(39, '9').c_str());
    strcpy(rec.ping_host, host.c_str());
    strcpy(rec.reserved, "kept");
    strcpy(rec.time_server, std::string(79, 't').c_str());
    std::string img = image(&rec);
    ASSERT_EQ(img.size(), 480u);
    // The six 40-column fields end at 240, where ping_host begins; its 39 characters in 80 columns
    // leave 41 blanks.
    EXPECT_EQ(img.substr(240, 80), std::string(41, ' ') + host);
    EXPECT_EQ(img.substr(0, 40), pad("192.0.2.1", 40));
    // Even the longest value leaves one blank in front, which keeps it apart from the field before
    // it.
    EXPECT_EQ(img.substr(200, 40), " " + std::string(39, '9'));
    EXPECT_EQ(img.substr(320, 80), pad("kept", 80));
    EXPECT_EQ(img.substr(400, 80), " " + std::string(79, 't'));

    LanSettings back{};
    EXPECT_EQ(parse_settings(&back, img.data(), img.size()), 9);
    // Compares the whole record, bytes behind each terminator included. Both records start zeroed,
    // so parsing must leave no stray bytes there.
    EXPECT_EQ(memcmp(&back, &rec, sizeof rec), 0);
}

TEST(SettingsImage, MarkerTextIsEmptied) {
    LanSettings rec{};
    // Copied in directly, since lan_value_ok refuses this text. In the image it could not be told
    // from an empty field, so formatting also empties it in the record.
    strcpy(rec.gateway, "--------"); // only a loaded or corrupted record
    std::string img = image(&rec);
    EXPECT_STREQ(rec.gateway, "");
    EXPECT_EQ(img.substr(80, 40), pad("--------", 40));
}

TEST(SettingsParse, ShortFileKeepsUnreachedFields) {
    LanSettings rec{};
    strcpy(rec.ping_host, "before");
    // Only 80 bytes, two fields: the count says how far the text went, and fields after that keep
    // their values.
    std::string text = pad("10.1.1.1", 40) + pad("255.0.0.0", 40);
    EXPECT_EQ(parse_settings(&rec, text.data(), text.size()), 2);
    EXPECT_STREQ(rec.ip, "10.1.1.1");
    EXPECT_STREQ(rec.netmask, "255.0.0.0");
    EXPECT_STREQ(rec.ping_host, "before");
    EXPECT_EQ(parse_settings(&rec, "", 0), 0);
    EXPECT_STREQ(rec.ip, "10.1.1.1");
}

// Hand-edited files: nothing may land past a field, and no value that the
// panel's inputs would refuse may reach a command or the start script.
TEST(SettingsParse, HostileValuesRefused) {
    struct {
        // A std::string because one row has a zero byte inside. Its length of 13 (1, zero, x,
        // blank and nine for the mask) hands the parser the whole text.
        std::string text;
        // Refused words count as well: "$(touch x)" splits at its blank into two words, both
        // refused, which gives 2 and two empty fields.
        int fields; // read by parse_settings
        const char *ip;
        const char *netmask;
    } cases[] = {
        // A word longer than its field is refused whole; nothing of it
        // spills into the next field.
        {std::string(40, '1') + "2", 1, "", "old"},
        {std::string(45, '1') + " 255.0.0.0", 2, "", "255.0.0.0"},
        {"1;reboot 255.0.0.0", 2, "", "255.0.0.0"},
        {"-oProxyCommand 255.0.0.0", 2, "", "255.0.0.0"},
        {std::string("1\0x 255.0.0.0", 13), 2, "", "255.0.0.0"},
        {"$(touch x)", 2, "", ""},
        {"10.0.0.9 --------", 2, "10.0.0.9", ""},
    };
    for (auto &c : cases) {
        LanSettings rec{};
        // Tells a field never reached from one that was emptied: only the row with a single word
        // leaves "old" standing.
        strcpy(rec.netmask, "old");
        EXPECT_EQ(parse_settings(&rec, c.text.data(), c.text.size()), c.fields) << c.text;
        EXPECT_STREQ(rec.ip, c.ip) << c.text;
        EXPECT_STREQ(rec.netmask, c.netmask) << c.text;
        EXPECT_EQ(rec.command[LAN_COMMAND - 1], '\0');
    }
}

// A 45-character word where the address stands: that field alone is
// emptied, and every later value stays in its own field.
TEST(SettingsParse, OverlongFieldDoesNotShiftTheOthers) {
    LanSettings rec{};
    strcpy(rec.ip, "192.0.2.1");
    strcpy(rec.netmask, "255.255.255.0");
    strcpy(rec.gateway, "192.0.2.254");
    strcpy(rec.dns1, "192.0.2.53");
    strcpy(rec.ping_host, "ping.example");
    strcpy(rec.time_server, "time.example");
    std::string img = image(&rec);
    // The 45 digits replace 40 columns, so everything behind them moves by five. The mask is still
    // found because 27 blanks stand before it; cutting at fixed columns would take digits into it.
    std::string edited = std::string(45, '1') + img.substr(40);
    LanSettings back{};
    EXPECT_EQ(parse_settings(&back, edited.data(), edited.size()), 9);
    EXPECT_STREQ(back.ip, "");
    EXPECT_STREQ(back.netmask, "255.255.255.0");
    EXPECT_STREQ(back.gateway, "192.0.2.254");
    EXPECT_STREQ(back.dns1, "192.0.2.53");
    EXPECT_STREQ(back.dns2, "");
    EXPECT_STREQ(back.ping_host, "ping.example");
    EXPECT_STREQ(back.time_server, "time.example");
}
