// ppp_files_test.cpp - the pppd files made from profiles: exact bytes for a table of profiles,
// the checks that keep values from becoming options, and the file writes.
#include "ppp_files.h"

#include "test_support.h"

#include <orglib/files.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each accepted profile gets this line, direct lines included, whose chat script may be empty.
const char *const CONNECT = "connect \"/usr/sbin/chat -v -f /etc/ppp/chatscripts/network\"\n";
// chat gives up as soon as the modem reports one of these. They head the script of modem devices;
// direct devices get none of them.
const char *const DIAL = "ABORT BUSY\nABORT 'NO CARRIER'\nABORT VOICE\nABORT 'NO DIALTONE'\n"
                         "ABORT 'NO DIAL TONE'\nABORT 'NO ANSWER'\n";

// One row of the peers table: a profile, the result code and, for PPP_OK, the exact file text.
// Order and blank lines count, since the text is compared whole.
struct PeersCase {
    const char *what;
    SettingsMap profile;
    std::string peers; // "" for a refused profile
    int result;
};

std::vector<PeersCase> peers_cases() {
    std::string c = CONNECT;
    return {
        {"direct serial, nothing else",
         {{"device_type", "SERIAL_DIRECT"}},
         "noauth\n/dev/ttyS0\nlocal\nipparam network\nlock\nnodetach\n" + c +
             "nodefaultroute\n\nnocrtscts\n",
         PPP_OK},
        {"modem with everything",
         {{"device_type", "SERIAL_MODEM"},
          {"username", "joe"},
          {"password", "pw"},
          {"dnstype", "DYNAMIC"},
          {"header_compression", "NO"},
          {"default_gateway", "YES"},
          {"speed", "115200"},
          {"flow_control", "CRTSCTS"},
          {"ip", "10.0.0.1"}},
         "noauth\nhide-password\n/dev/ttyS0\nmodem\nuser joe\nremotename network\n"
         "ipparam network\nusepeerdns\nlock\nnodetach\n" +
             c + "novj\ndefaultroute\n115200\ncrtscts\n",
         PPP_OK},
        {"last octet wraps",
         {{"device_type", "IRCOMM_DIRECT"}, {"ip", "10.0.0.255"}, {"assign_remote", "1"}},
         "noauth\n/dev/ircomm\nmodem\nipparam network\n10.0.0.255:10.0.0.0\n"
         "ipcp-accept-local\nipcp-accept-remote\nlock\nnodetach\n" +
             c + "nodefaultroute\n\nnocrtscts\n",
         PPP_OK},
        {"no remote address",
         {{"device_type", "IRCOMM_MODEM"},
          {"ip", "192.168.1.5"},
          {"assign_remote", "0"},
          {"flow_control", "XONXOFF"}},
         "noauth\n/dev/ircomm\nmodem\nipparam network\n192.168.1.5:\nlock\nnodetach\n" + c +
             "nodefaultroute\n\nxonxoff\n",
         PPP_OK},
        {"ip in another inet_aton form, old IRCOM spelling, lower-case flags",
         {{"device_type", "IRCOM_MODEM"},
          {"ip", "0x0a000001"},
          {"assign_remote", "2"},
          {"header_compression", "no"},
          {"default_gateway", "yes"},
          {"flow_control", "crtscts"},
          {"dnstype", "STATIC"}},
         "noauth\n/dev/ircomm\nmodem\nipparam network\n10.0.0.1:10.0.0.2\n"
         "ipcp-accept-local\nipcp-accept-remote\nlock\nnodetach\n" +
             c + "nodefaultroute\n\nnocrtscts\n",
         PPP_OK},
        {"cdtrcts, ip refused by inet_aton",
         {{"device_type", "SERIAL_DIRECT"}, {"ip", "10.0.0.300"}, {"flow_control", "CDTRCTS"}},
         "noauth\n/dev/ttyS0\nlocal\nipparam network\nlock\nnodetach\n" + c +
             "nodefaultroute\n\ncdtrcts\n",
         PPP_OK},
        // pppd would take "user" with no word as "user remotename".
        {"only a password: empty user name quoted",
         {{"device_type", "SERIAL_DIRECT"}, {"password", "pw"}},
         "noauth\n/dev/ttyS0\nlocal\nuser \"\"\nremotename network\nipparam network\nlock\n"
         "nodetach\n" +
             c + "nodefaultroute\n\nnocrtscts\n",
         PPP_OK},
        {"user name with a blank, a quote and a backslash",
         {{"device_type", "SERIAL_DIRECT"}, {"username", "a b\"c\\d"}},
         "noauth\n/dev/ttyS0\nlocal\nuser \"a b\\\"c\\\\d\"\nremotename network\n"
         "ipparam network\nlock\nnodetach\n" +
             c + "nodefaultroute\n\nnocrtscts\n",
         PPP_OK},
        {"unknown device", {{"device_type", "USB"}}, "", PPP_BAD_DEVICE},
        {"no device", {}, "", PPP_BAD_DEVICE},
        {"line feed in a user name",
         {{"device_type", "SERIAL_DIRECT"}, {"username", "x\nrecord /tmp/x"}},
         "",
         PPP_BAD_VALUE},
        {"carriage return in the phone",
         {{"device_type", "SERIAL_MODEM"}, {"phone", "1\r"}},
         "",
         PPP_BAD_VALUE},
        {"NUL in a password",
         {{"device_type", "SERIAL_MODEM"}, {"password", std::string("a\0b", 3)}},
         "",
         PPP_BAD_VALUE},
        {"speed that is an option",
         {{"device_type", "SERIAL_DIRECT"}, {"speed", "9600 debug"}},
         "",
         PPP_BAD_VALUE},
        {"line feed in a login step",
         {{"device_type", "SERIAL_DIRECT"}, {"script_length", "1"}, {"script_0", "Sent \"a\nb\""}},
         "",
         PPP_BAD_VALUE},
    };
}

TEST(PeersFile, TableOfProfiles) {
    for (const PeersCase &t : peers_cases()) {
        std::string out;
        // The result is compared for every row, the text only for accepted ones, since the empty
        // string of a refused row is no promise about out.
        EXPECT_EQ(peers_text(t.profile, out), t.result) << t.what;
        if (t.result == PPP_OK) {
            EXPECT_EQ(out, t.peers) << t.what;
        }
    }
}

TEST(PeersFile, BadKeyNamesTheValue) {
    // A line feed would end the option's line in the peers file, and the rest of the value would
    // be read as an option of its own. The function returns the key of the offending value, so
    // that the user can be told which one to mend.
    EXPECT_STREQ(profile_bad_key({{"username", "a\n"}}), "username");
    // A speed stands alone on its line, so anything but digits could be read as another option.
    EXPECT_STREQ(profile_bad_key({{"speed", "-1"}}), "speed");
    // Steps are checked under their numbered keys; with a length of 2, script_0 and script_1 are
    // the ones in use.
    EXPECT_STREQ(profile_bad_key({{"script_length", "2"}, {"script_1", "Delay\r"}}), "script_1");
    // An empty speed is allowed and just leaves its line blank. A key that goes into none of the
    // files may hold a line feed, and nullptr says nothing was wrong.
    EXPECT_EQ(profile_bad_key({{"speed", ""}, {"other", "\n"}}), nullptr);
}

// One row of the chat table. There is no result code here, because chat_text returns the script
// itself and an empty string when there is nothing to say.
struct ChatCase {
    const char *what;
    SettingsMap profile;
    std::string chat;
};

TEST(ChatScript, TableOfProfiles) {
    std::string d = DIAL;
    const ChatCase cases[] = {
        {"direct line without steps", {{"device_type", "SERIAL_DIRECT"}}, ""},
        {"modem dialling part",
         {{"device_type", "SERIAL_MODEM"}, {"init_string", "ATZ"}, {"phone", "5551234"}},
         d + "'' ATZ\nOK-AT-OK 'ATDT5551234'\nCONNECT \\d\\c\n"},
        {"an init string of several chat words is written as it stands",
         {{"device_type", "SERIAL_MODEM"}, {"init_string", "ATZ OK 'AT&F E0'"}, {"phone", "1"}},
         d + "'' ATZ OK 'AT&F E0'\nOK-AT-OK 'ATDT1'\nCONNECT \\d\\c\n"},
        {"both IRCOMM modem spellings dial",
         {{"device_type", "IRCOM_MODEM"}},
         d + "'' ''\nOK-AT-OK 'ATDT'\nCONNECT \\d\\c\n"},
        {"every kind of step, a missing one skipped",
         {{"device_type", "IRCOMM_DIRECT"},
          {"username", "joe"},
          {"password", "s3"},
          {"script_length", "8"},
          {"script_0", "Wait_For \"ogin:\""},
          {"script_1", "Sent_Username"},
          {"script_2", "Sent_Return"},
          {"script_3", "Wait_For \"word:\" trailing"},
          {"script_4", "Sent_Password"},
          {"script_5", "Delay"},
          {"script_7", "Sent \"ppp\""}},
         "'ogin:' '\\c'\n'' 'joe\\c'\n'' '\\n'\n'word:' '\\c'\n'' '\\qs3\\c'\n'' '\\d'\n"
         "'' 'ppp\\c'\n"},
        {"a Sent step with nothing after its quote",
         {{"device_type", "SERIAL_DIRECT"},
          {"script_length", "2"},
          {"script_0", "Sent \""},
          {"script_1", "Sent "}},
         "'' '\\c'\n'' '\\c'\n"},
        {"unknown steps and a negative length",
         {{"device_type", "SERIAL_DIRECT"}, {"script_length", "-3"}, {"script_0", "Delay"}},
         ""},
        {"steps not matched exactly write nothing",
         {{"device_type", "SERIAL_DIRECT"},
          {"script_length", "3"},
          {"script_0", "Delay "},
          {"script_1", "sent \"x\""},
          {"script_2", "Sent_Return"}},
         "'' '\\n'\n"},
        // A quote in a value would end the chat string and start new words.
        {"quotes in values become chat's octal escape",
         {{"device_type", "SERIAL_MODEM"},
          {"phone", "1'2"},
          {"password", "p'w"},
          {"script_length", "1"},
          {"script_0", "Sent_Password"}},
         d + "'' ''\nOK-AT-OK 'ATDT1\\0472'\nCONNECT \\d\\c\n"
             "'' '\\qp\\047w\\c'\n"},
    };
    for (const ChatCase &t : cases) EXPECT_EQ(chat_text(t.profile), t.chat) << t.what;
}

TEST(ResolvFile, StaticOnly) {
    EXPECT_EQ(resolv_text({{"dnstype", "STATIC"}, {"dns1", "1.2.3.4"}, {"dns2", "5.6.7.8"}}),
              "nameserver 1.2.3.4\nnameserver 5.6.7.8\n");
    // The values are not checked as addresses: "junk" and "5.6.7" are written as they stand, while
    // the single character "x" in the next check gets no line.
    EXPECT_EQ(resolv_text({{"dnstype", "STATIC"}, {"dns1", "junk"}, {"dns2", "5.6.7"}}),
              "nameserver junk\nnameserver 5.6.7\n");
    EXPECT_EQ(resolv_text({{"dnstype", "STATIC"}, {"dns1", "1.2.3.4"}, {"dns2", "x"}}),
              "nameserver 1.2.3.4\n");
    // Servers in the profile count only when dnstype says STATIC; with DYNAMIC or no dnstype at
    // all the text is empty.
    EXPECT_EQ(resolv_text({{"dnstype", "DYNAMIC"}, {"dns1", "1.2.3.4"}}), "");
    EXPECT_EQ(resolv_text({{"dns1", "1.2.3.4"}}), "");
}

TEST(SecretsFiles, LinesAndEscapes) {
    SettingsMap p = {{"username", "joe"}, {"password", "pw"}};
    // A line holds client, server and secret. The pair is written both ways round, so the secret
    // is found whichever side has to prove itself. "network" is the name the peers file gives the
    // other side with remotename; the chap lines take any name with *.
    EXPECT_EQ(pap_text(p), "\"joe\" network \"pw\"\nnetwork \"joe\" \"pw\"\n");
    EXPECT_EQ(chap_text(p), "\"joe\" * \"pw\"\n* \"joe\" \"pw\"\n");
    SettingsMap only_pw = {{"password", "pw"}};
    // The empty user name must be written as "", or the fields after it would move up by one and
    // the password would be taken for a name.
    EXPECT_EQ(pap_text(only_pw), "\"\" network \"pw\"\nnetwork \"\" \"pw\"\n");
    // With neither a user name nor a password there are no lines at all, rather than a pair with
    // empty fields.
    EXPECT_EQ(pap_text({}), "");
    EXPECT_EQ(chap_text({{"dnstype", "STATIC"}}), "");
    SettingsMap quoted = {{"username", "a\"b"}, {"password", "c\\d"}};
    // Quotes and backslashes get a backslash in front, so a quote in a value cannot end its field
    // early: a"b is written as "a\"b".
    EXPECT_EQ(chap_text(quoted), "\"a\\\"b\" * \"c\\\\d\"\n* \"a\\\"b\" \"c\\\\d\"\n");
}

class PutFile : public TempDirTest {};

TEST_F(PutFile, SecretModeEvenOverAnOpenFile) {
    std::string path = dir + "/pap-secrets";
    ASSERT_EQ(replace_file(path.c_str(), "old", 3, 0644, 0), 0);
    // chmod is not subject to the umask, so the old file is readable by others for certain before
    // it is replaced.
    chmod(path.c_str(), 0644);
    ASSERT_EQ(put_ppp_file(path.c_str(), "new\n", 0600), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask keeps the permission and set-id bits and drops the file type. The mode has to be
    // the one asked for, not the one the old file had.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::string data;
    ASSERT_EQ(read_file(path.c_str(), data), 0);
    EXPECT_EQ(data, "new\n");
}

TEST_F(PutFile, PlantedLinkIsReplacedNotFollowed) {
    std::string target = dir + "/elsewhere", path = dir + "/chat";
    ASSERT_EQ(replace_file(target.c_str(), "keep", 4, 0644, 0), 0);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_EQ(put_ppp_file(path.c_str(), "secret", 0600), 0);
    std::string data;
    // Writing through the link would have put the secret into the other file; its old contents
    // show that the link itself was replaced.
    ASSERT_EQ(read_file(target.c_str(), data), 0);
    EXPECT_EQ(data, "keep");
    struct stat st;
    // lstat looks at the path itself. stat would follow a link that was still there and report its
    // regular target.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(PutFile, MissingFolderFails) {
    std::string path = dir + "/no/such";
    // The missing folders are not created, and errno must still hold the reason when the call
    // returns.
    EXPECT_EQ(put_ppp_file(path.c_str(), "x", 0600), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
