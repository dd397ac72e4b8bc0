// folders_test.cpp - folders: the index, the list, the reader, Outbox appends, moves, Trash.
#include <unistd.h>

#include <orglib/paths.h>

#include "folders.h"
#include "quillo_test.h"
#include "smtp.h"

namespace {

class FoldersTest : public MailHomeTest {};

// Two stored messages as the program writes them.
const char *const two = "From a@x Mon Dec 21 10:00:00 2026\n"
                        "Content-Type: text/plain;\n"
                        "From: Ann <a@x>\n"
                        "To: b@y\n"
                        "Subject: first one\n"
                        "\n"
                        "hello\n"
                        " \n"
                        "From a@x Mon Dec 21 11:00:00 2026\n"
                        "Subject: second\n"
                        "From: Ann <a@x>\n"
                        "\n"
                        "bye\n"
                        " \n";

struct IndexCase {
    const char *folder;
    const char *index;
};

// Folders and settings live in the same home, also without HOME.
TEST_F(FoldersTest, OneHomeWithoutHomeVariable) {
    unsetenv("HOME");
    ASSERT_NE(home_dir(), "");
    EXPECT_EQ(folder_path("Inbox"), home_dir() + "/quillo/Inbox");
    EXPECT_EQ(config_path(), home_dir() + "/.quillo");
}

TEST_F(FoldersTest, IndexRecords) {
    const IndexCase cases[] = {
        {two, "0:0\nFrom: Ann <a@x>\nSubject: first one\n\n"
              "1:112\nSubject: second\nFrom: Ann <a@x>\n\n"},
        // Lines before the first separator belong to no message.
        {"junk\nFrom x\nSubject: s\n\nbody\n", "0:5\nSubject: s\n\n"},
        // No Subject or From: header: an empty line ends the record.
        {"From x\nTo: y\n\nFrom: in body\n", "0:0\n\n"},
        // A header that never ends still lets the next message be indexed.
        {"From x\nSubject: a\nFrom y\nSubject: b\n\n", "0:0\nSubject: a\n\n1:18\nSubject: b\n\n"},
        {"", ""},
    };
    for (const IndexCase &c : cases) {
        put(mail("Inbox"), c.folder);
        ASSERT_EQ(write_index("Inbox"), 0);
        EXPECT_EQ(get(mail("Inbox.index")), c.index) << c.folder;
    }
    // An unreadable folder leaves the old index.
    unlink(mail("Inbox").c_str());
    EXPECT_EQ(write_index("Inbox"), 1);
    EXPECT_EQ(get(mail("Inbox.index")), "");
}

TEST_F(FoldersTest, ListColumns) {
    put(mail("Sent"), std::string("From x\nSubject: a subject longer than fifteen\nFrom: "
                                  "sender@example.org\n\n"
                                  "From y\nTo: z\n\n") +
                          two);
    ASSERT_EQ(write_index("Sent"), 0);
    FolderList list;
    ASSERT_EQ(load_folder_list("Sent", &list), 0);
    EXPECT_EQ(list.name, "Sent");
    ASSERT_EQ(list.lines.size(), 4u);
    EXPECT_EQ(list.lines[0], "a subject longe\tsender@example.");
    EXPECT_EQ(list.lines[1], "\t"); // nothing carried over from the message before
    EXPECT_EQ(list.lines[2], "first one\tAnn <a@x>");
    EXPECT_EQ(list.offsets, (std::vector<long>{0, 72, 86, 198}));
    EXPECT_EQ(list.last, 3);
    EXPECT_EQ(message_end(list, 0), 72);
    EXPECT_EQ(message_end(list, 3), 0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(load_folder_list("Trash", &list), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError opening " + mail("Trash.index") + "\n");
    EXPECT_TRUE(list.lines.empty());
}

TEST_F(FoldersTest, ReaderLines) {
    std::string thirty(30, 'x');
    put(mail("Inbox"), "From a b\nReceived: x\nFrom: A\nTo: B\nCc: C\nDate: D\nSubject: S\n\n" +
                           thirty + "\n" + std::string(65, 'y') + "\nshort\n\nFrom next\n");
    std::vector<std::string> lines;
    ASSERT_EQ(read_message("Inbox", 0, 0, &lines), 0);
    std::vector<std::string> want = {"From: A",
                                     "To: B",
                                     "Cc: C",
                                     "Date: D",
                                     "Subject: S",
                                     std::string(24, '-'),
                                     "",
                                     thirty,
                                     "",
                                     std::string(30, 'y'),
                                     std::string(30, 'y'),
                                     "yyyyy",
                                     "short",
                                     ""};
    // Without an end the message runs up to the next separator; with one,
    // its last line is the one that ends there.
    EXPECT_EQ(lines, want);
    long end = get(mail("Inbox")).find("From next");
    ASSERT_EQ(read_message("Inbox", 0, end, &lines), 0);
    EXPECT_EQ(lines, want);
    // An offset that no longer starts a message.
    EXPECT_EQ(read_message("Inbox", 3, 0, &lines), -2);
    EXPECT_EQ(read_message("Missing", 0, 0, &lines), -1);
}

TEST_F(FoldersTest, OutboxAppend) {
    settings("uname Ann Lee\nemail ann@example.org\n");
    MailConfig cfg;
    std::string error;
    time_t when = 1766311200; // Sun Dec 21 10:00:00 2025 UTC
    Composed msg{"bob@example.org\r\n", "", "Hi\nBcc: evil@x", "From the start\nline\nFrom here"};
    ASSERT_EQ(append_to_outbox(msg, when, &cfg, &error), 0) << error;
    EXPECT_EQ(get(mail("Outbox")), "From ann@example.org Sun Dec 21 10:00:00 2025\n"
                                   "Content-Type: text/plain;\n"
                                   " charset=\"iso-8859-1\"\n"
                                   "From: Ann Lee <ann@example.org>\n"
                                   "To: bob@example.org\n"
                                   "Subject: HiBcc: evil@x\n"
                                   "Date: Sun, 21 Dec 2025 10:00:00 +0000\n"
                                   "X-Mailer: Quillo - [version 1.0.0] Pelquin Computing\n"
                                   "MIME-Version: 1.0\n"
                                   "Content-Transfer-Encoding: 8bit\n"
                                   "\n"
                                   " From the start\n"
                                   "line\n"
                                   " From here\n"
                                   " \n");
    EXPECT_EQ(get(mail("Outbox.index")),
              "0:0\nFrom: Ann Lee <ann@example.org>\nSubject: HiBcc: evil@x\n\n");

    // Empty fields: no Cc line, the stand-in subject and body.
    std::string before = get(mail("Outbox"));
    ASSERT_EQ(append_to_outbox(Composed{"", "", "", ""}, when, &cfg, &error), 0);
    std::string added = get(mail("Outbox")).substr(before.size());
    EXPECT_NE(added.find("\nTo: \nSubject: <no subject>\n"), std::string::npos) << added;
    EXPECT_EQ(added.substr(added.size() - 17), "\n\n<no content>\n \n");
    struct stat st;
    ASSERT_EQ(stat(mail("Outbox").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FoldersTest, OutboxAppendFailures) {
    std::string error;
    MailConfig cfg;
    testing::internal::CaptureStdout();
    EXPECT_EQ(append_to_outbox(Composed{"a@b", "", "s", "b"}, 0, &cfg, &error), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "Unable to read the mail settings!");
    EXPECT_EQ(get(mail("Outbox")), "<missing>");

    settings("email a@b\n");
    ASSERT_EQ(mkdir(mail("Outbox").c_str(), 0700), 0);
    EXPECT_EQ(append_to_outbox(Composed{"a@b", "", "s", "b"}, 0, &cfg, &error), -1);
    EXPECT_EQ(error, "Unable to write file!");
}

TEST_F(FoldersTest, MoveWholeMessages) {
    put(mail("Outbox"), two);
    ASSERT_EQ(write_index("Outbox"), 0);
    put(mail("Sent"), "");
    // The first message, its closing line with it.
    ASSERT_EQ(move_message("Outbox", "Sent", 0, 112), 0);
    std::string first(two, 112), second(two + 112);
    EXPECT_EQ(get(mail("Sent")), first);
    EXPECT_EQ(get(mail("Outbox")), second);
    EXPECT_EQ(get(mail("Outbox.index")), "0:0\nSubject: second\nFrom: Ann <a@x>\n\n");
    EXPECT_EQ(get(mail("Sent.index")), "0:0\nFrom: Ann <a@x>\nSubject: first one\n\n");
    // The last one (end 0) runs to the end of the folder; a text without a
    // final newline gets one, so the next separator starts a line.
    put(mail("Outbox"), second + "no newline");
    ASSERT_EQ(move_message("Outbox", "Sent", 0, 0), 0);
    EXPECT_EQ(get(mail("Sent")), first + second + "no newline\n");
    EXPECT_EQ(get(mail("Outbox")), "");
    EXPECT_EQ(get(mail("Outbox.index")), "");
}

// A destination that ends inside a line (made elsewhere): the moved
// message starts a line, and both are listed.
TEST_F(FoldersTest, MoveIntoFolderEndingInsideALine) {
    put(mail("Outbox"), two);
    put(mail("Sent"), "From x\nSubject: kept\n\nno newline");
    ASSERT_EQ(move_message("Outbox", "Sent", 0, 112), 0);
    EXPECT_EQ(get(mail("Sent")), "From x\nSubject: kept\n\nno newline\n" + std::string(two, 112));
    FolderList list;
    ASSERT_EQ(load_folder_list("Sent", &list), 0);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"kept\t", "first one\tAnn <a@x>"}));
}

TEST_F(FoldersTest, MoveFromTrashDrops) {
    put(mail("Trash"), two);
    ASSERT_EQ(move_message("Trash", "Trash", 112, 0), 0);
    EXPECT_EQ(get(mail("Trash")), std::string(two, 112));
    EXPECT_EQ(get(mail("Trash.index")), "0:0\nFrom: Ann <a@x>\nSubject: first one\n\n");
}

TEST_F(FoldersTest, MoveRefusesStaleOffsets) {
    put(mail("Inbox"), two);
    ASSERT_EQ(write_index("Inbox"), 0);
    // The folder changed behind the index: a message was added in front.
    std::string changed = std::string("From z\nSubject: new\n\nx\n") + two;
    put(mail("Inbox"), changed);
    struct Case {
        long start, end;
    } cases[] = {{112, 0}, {0, 112}, {0, 9999}, {50, 0}, {30, 20}};
    for (const Case &c : cases) {
        EXPECT_EQ(move_message("Inbox", "Trash", c.start, c.end), -2) << c.start << "," << c.end;
        EXPECT_EQ(get(mail("Inbox")), changed);
        EXPECT_EQ(get(mail("Trash")), "<missing>");
    }
    // The index was rebuilt for the folder as it is now.
    FolderList list;
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    EXPECT_EQ(list.offsets, (std::vector<long>{0, 23, 135}));
}

// A list that no longer covers the whole folder: mail arrived behind the
// listed last message (another writer), or a record of the index is
// damaged so that a message's end is unknown. Neither the reader nor a
// delete may reach into the next message.
TEST_F(FoldersTest, MessageEndsAtTheNextSeparator) {
    const std::string first(two, 112), second(two + 112);
    put(mail("Inbox"), first);
    ASSERT_EQ(write_index("Inbox"), 0);
    FolderList list;
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    ASSERT_EQ(list.offsets, (std::vector<long>{0}));
    put(mail("Inbox"), two); // the second message arrives
    std::vector<std::string> lines;
    ASSERT_EQ(read_message("Inbox", 0, message_end(list, 0), &lines), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"From: Ann <a@x>", "To: b@y", "Subject: first one",
                                               std::string(24, '-'), "", "hello", " "}));
    EXPECT_EQ(move_message("Inbox", "Trash", 0, message_end(list, 0)), -2);
    EXPECT_EQ(get(mail("Inbox")), two);
    EXPECT_EQ(get(mail("Trash")), "<missing>");
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    EXPECT_EQ(list.offsets, (std::vector<long>{0, 112}));

    // The index's second record is damaged: the first message's end is unknown.
    put(mail("Inbox.index"), "0:0\nSubject: first one\n\n9:112\nSubject: second\n\n");
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    ASSERT_EQ(list.offsets, (std::vector<long>{0, -1}));
    EXPECT_EQ(move_message("Inbox", "Trash", 0, message_end(list, 0)), -2);
    EXPECT_EQ(get(mail("Inbox")), two);
    EXPECT_EQ(get(mail("Trash")), "<missing>");
    // Once the list is read again, the delete takes the one message.
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    ASSERT_EQ(move_message("Inbox", "Trash", list.offsets[0], message_end(list, 0)), 0);
    EXPECT_EQ(get(mail("Inbox")), second);
    EXPECT_EQ(get(mail("Trash")), first);
}

// The sender takes the first message of the Outbox where the index puts
// it, so the move after a delivery takes the one listed message.
TEST_F(FoldersTest, OutboxReaderAgreesWithIndex) {
    const char *const cases[] = {
        two,
        // a separator among the header lines (a hand-edited Outbox)
        "From a@x\nTo: b@y\nFrom oops\nSubject: one\n\nbody\n \nFrom a@x\nTo: c@y\n\nb2\n",
        // a header that never ends
        "junk\nFrom a@x\nTo: b@y\n",
        "From a@x\nTo: b@y\n\nFrom: not a separator\n>From escaped\n \nFrom z\n",
    };
    for (const char *folder : cases) {
        put(mail("Outbox"), folder);
        ASSERT_EQ(write_index("Outbox"), 0);
        FolderList list;
        ASSERT_EQ(load_folder_list("Outbox", &list), 0);
        OutboxMessage m;
        ASSERT_EQ(first_outbox_message(mail("Outbox").c_str(), &m), 1) << folder;
        ASSERT_FALSE(list.offsets.empty()) << folder;
        EXPECT_EQ(m.start, list.offsets[0]) << folder;
        EXPECT_EQ(m.end, message_end(list, 0)) << folder;
    }
}

TEST_F(FoldersTest, DamagedIndex) {
    put(mail("Inbox"), two);
    // A record with a wrong number, one that is no record at all, one cut
    // off by the end of the file.
    put(mail("Inbox.index"), "0:0\nSubject: a\n\n7:112\nSubject: b\n\nbogus\n\n3:5\nFrom: c");
    FolderList list;
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    EXPECT_EQ(list.lines, (std::vector<std::string>{"a\t", "b\t", "\t", "\tc"}));
    EXPECT_EQ(list.offsets, (std::vector<long>{0, -1, -1, 5}));
    EXPECT_EQ(list.last, 3);
    // Acting on a line whose offset is unknown or wrong changes nothing and
    // mends the index.
    EXPECT_EQ(move_message("Inbox", "Trash", list.offsets[1], 0), -2);
    EXPECT_EQ(move_message("Inbox", "Trash", list.offsets[3], 0), -2);
    EXPECT_EQ(get(mail("Inbox")), two);
    ASSERT_EQ(load_folder_list("Inbox", &list), 0);
    EXPECT_EQ(list.offsets, (std::vector<long>{0, 112}));
}

TEST_F(FoldersTest, MoveFailureChangesNothing) {
    put(mail("Inbox"), two);
    ASSERT_EQ(mkdir(mail("Trash").c_str(), 0700), 0); // cannot be appended to
    EXPECT_EQ(move_message("Inbox", "Trash", 0, 112), -1);
    EXPECT_EQ(get(mail("Inbox")), two);
    EXPECT_EQ(move_message("Missing", "Sent", 0, 0), -1);
    EXPECT_EQ(get(mail("Sent")), "<missing>");
}

TEST_F(FoldersTest, EmptyTrash) {
    put(mail("Trash"), two);
    ASSERT_EQ(write_index("Trash"), 0);
    ASSERT_EQ(empty_trash(), 0);
    EXPECT_EQ(get(mail("Trash")), "");
    EXPECT_EQ(get(mail("Trash.index")), "");
}

} // namespace
