// store_file_test.cpp - the data file as other processes and accidents leave it: concurrent
// writers, an empty or unreadable file, a FIFO, a cut file, a missing key.
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "categories.h"
#include "find.h"
#include "store.h"
#include "test_support.h"
#include "todo_home.h"

namespace {

using S = std::string;

class StoreFileTest : public TodoHome {
  protected:
    static void write_bytes(const S &path, const S &bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static S file_bytes(const S &path) {
        std::ifstream in(path, std::ios::binary);
        return S(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs work(w) in n processes at once, w from 0, each then listing the
    // file too; each must give 0 failures.
    static void at_once(int n, const std::function<int(int w)> &work) {
        std::vector<pid_t> kids;
        for (int w = 0; w < n; w++) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int bad = work(w);
                // Readers run beside the writers too.
                bad += listed() == 0;
                _exit(bad ? 1 : 0);
            }
            kids.push_back(pid);
        }
        for (pid_t pid : kids) {
            int st;
            ASSERT_EQ(waitpid(pid, &st, 0), pid);
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
        }
    }
};

TEST_F(StoreFileTest, ConcurrentWritersKeepEveryItem) {
    const int writers = 3, each = 200;
    at_once(writers, [](int w) {
        int bad = 0;
        for (int i = 0; i < each; i++)
            bad += save_item(
                0, make(0, 1 + i % 5, 0, 0, "w" + std::to_string(w) + "-" + std::to_string(i)));
        return bad;
    });
    SettingsMap m;
    std::vector<TodoItem> items = list_items(ALL_CATEGORIES, m);
    EXPECT_EQ(items.size(), size_t(writers * each));
    std::set<S> names;
    for (const TodoItem &it : items) names.insert(it.summary);
    EXPECT_EQ(names.size(), size_t(writers * each));
    EXPECT_TRUE(alerts().empty());
}

// Writers that put a copy in place of the file beside writers in place:
// those that waited for the lock on the file replaced go on with the new
// one, and nothing is lost.
TEST_F(StoreFileTest, WritersReplacingTheFileAndWritingInPlaceTakeTurns) {
    const int batches = 15, batch = 20, saves = 150;
    at_once(5, [](int w) {
        int bad = 0;
        if (w < 2) { // imports
            for (int b = 0; b < batches; b++) {
                std::vector<TodoItem> items;
                for (int i = 0; i < batch; i++)
                    items.push_back(
                        make(0, 3, 0, 0,
                             "import " + std::to_string(w) + "-" + std::to_string(b * batch + i)));
                bad += save_new_items(items) != batch;
            }
        } else if (w < 4) {
            for (int i = 0; i < saves; i++)
                bad += save_item(
                    0, make(0, 3, 0, 0, "save " + std::to_string(w) + "-" + std::to_string(i)));
        } else { // replaces the file, changing no item
            for (int i = 0; i < 40; i++)
                bad += purge_completed(ALL_CATEGORIES) + (delete_category(9) != 0);
        }
        return bad;
    });
    SettingsMap m;
    std::set<S> names;
    for (const TodoItem &it : list_items(ALL_CATEGORIES, m)) names.insert(it.summary);
    EXPECT_EQ(names.size(), size_t(2 * batches * batch + 2 * saves));
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(system(("db_dump185 -p '" + data_file_path() + "' >/dev/null 2>&1").c_str()), 0);
}

// The copy that replaces the file keeps its mode, and a link keeps
// pointing at it where it is.
TEST_F(StoreFileTest, ReplacedFileKeepsModeAndLink) {
    const S elsewhere = home + "/kept/to-do.dat";
    ASSERT_EQ(mkdir((home + "/kept").c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), data_file_path().c_str()), 0);
    ASSERT_EQ(save_item(5, make(0, 1, 0, 100, "done")), 0);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0640), 0);
    struct stat before, after, link;
    ASSERT_EQ(stat(elsewhere.c_str(), &before), 0);
    ASSERT_EQ(purge_completed(ALL_CATEGORIES), 0);
    ASSERT_EQ(stat(elsewhere.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced, not written in place
    ASSERT_EQ(save_new_items({make(0, 1, 0, 0, "new")}), 1);
    ASSERT_EQ(stat(elsewhere.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    ASSERT_EQ(lstat(data_file_path().c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(listed(), 1u);
    EXPECT_EQ(TodoHome::run("ls -A '" + home + "/kept'"), "to-do.dat\n");
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StoreFileTest, WriterWaitsForAReader) {
    ASSERT_EQ(save_item(0, make(0, 1, 0, 0, "first")), 0);
    // The pipe makes the parent hold back its save until the child has the store open.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        DB *db = open_store_for_reading();
        if (write(ready[1], db ? "y" : "n", 1) != 1) _exit(2);
        // Gives the parent time to reach its save while this process still holds the store open.
        usleep(300 * 1000);
        // The writer must still be waiting: the file holds one item.
        std::string v;
        size_t n = 0;
        walk_store(db, [&](const DBT &, const DBT &) { n++; });
        // Two records are expected: the header and "first". A third would mean that the parent
        // wrote during the read.
        _exit(close_store(db) == 0 && n == 2 ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // Can finish only after the child has closed the store.
    ASSERT_EQ(save_item(0, make(0, 1, 0, 0, "second")), 0);
    int st;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(listed(), 2u);
    close(ready[0]);
    close(ready[1]);
}

// A writer killed while creating the file leaves it empty.
TEST_F(StoreFileTest, EmptyFileCountsAsMissing) {
    write_bytes(data_file_path(), "");
    // Listing treats an empty file as an empty store and stays silent, while reading one key
    // reports it as missing.
    EXPECT_EQ(listed(), 0u);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(read_item(7).summary, "");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "dbopen error!: No such file or directory\n");
    alerts().clear();

    ASSERT_EQ(save_item(7, make(0, 1, 0, 0, "after the crash")), 0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(read_item(7).summary, "after the crash");
    // The save fills in the header, just as for a file that did not exist.
    EXPECT_EQ(raw_value(HEADER_KEY), B("\0\0To-Do:todo:0.10\0"));
    EXPECT_EQ(listed(), 1u);
}

TEST_F(StoreFileTest, UnreadableFileIsReportedAndKept) {
    // Unlike an empty file, one with content that is no database must be reported and never set up
    // afresh, since that would destroy what it holds.
    const S garbage(12288, '\0');
    write_bytes(data_file_path(), garbage);
    EXPECT_EQ(listed(), 0u);
    ASSERT_EQ(alerts().size(), 1u);
    // rfind with position 0 tests for the prefix alone; the system's error text after it is left
    // open.
    EXPECT_EQ(alerts()[0].rfind("dbopen error!: ", 0), 0u) << alerts()[0];
    EXPECT_EQ(save_item(0, make(0, 1, 0, 0, "x")), 1);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[1].rfind("dbopen: ", 0), 0u) << alerts()[1];
    EXPECT_EQ(file_bytes(data_file_path()), garbage);
}

TEST_F(StoreFileTest, OnlyRegularFilesAreOpened) {
    // A FIFO would block every open; the alarm ends a hanging test.
    alarm(20);
    const S fifo = home + "/fifo", data = home + "/elsewhere.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Three cases: a FIFO in place of the data file, a link to a FIFO, and a folder. The link
    // "fifo" is relative, so it is resolved from the folder that holds the data file.
    for (const S &target : {fifo, S("fifo"), home}) {
        unlink(data_file_path().c_str());
        if (target == home)
            ASSERT_EQ(mkdir(data_file_path().c_str(), 0700), 0);
        else
            ASSERT_EQ(symlink(target.c_str(), data_file_path().c_str()), 0);
        if (target == fifo) { // the FIFO itself, not a link
            unlink(data_file_path().c_str());
            ASSERT_EQ(mkfifo(data_file_path().c_str(), 0600), 0);
        }
        alerts().clear();
        EXPECT_EQ(listed(), 0u);
        EXPECT_EQ(read_item(5).summary, "");
        EXPECT_EQ(save_item(0, make(0, 1, 0, 0, "x")), 1);
        EXPECT_EQ(delete_item(5), 1);
        Capture err;
        EXPECT_EQ(find_items("", err.f), 1);
        // open(2) itself refuses a folder for writing.
        const S w = target == home ? "Is a directory" : "Not a regular file";
        // One alert each from the list, read, save and delete calls; the search adds none.
        EXPECT_EQ(alerts(), (std::vector<S>{"dbopen error!: Not a regular file\n",
                                            "dbopen error!: Not a regular file\n",
                                            "dbopen: " + w + "\n", "dbopen: " + w + "\n"}))
            << target;
        // unlink does not remove a folder, so this does. For a FIFO or a link it fails without
        // effect, and the unlink of the next round clears them.
        rmdir(data_file_path().c_str());
    }
    alarm(0);

    // A link to a regular file is followed, and the file stays where it is.
    unlink(data_file_path().c_str());
    // The target does not exist yet, so the save has to create it through the link.
    ASSERT_EQ(symlink(data.c_str(), data_file_path().c_str()), 0);
    alerts().clear();
    ASSERT_EQ(save_item(3, make(0, 1, 0, 0, "linked")), 0);
    EXPECT_EQ(read_item(3).summary, "linked");
    struct stat st;
    // lstat looks at the link itself, so this fails if the save replaced the link with a regular
    // file.
    ASSERT_EQ(lstat(data_file_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(StoreFileTest, MissingKeySaysSo) {
    // Gives the store a valid file, so that the failure below concerns the key and not the
    // opening.
    ASSERT_EQ(save_item(3, make(0, 1, 0, 0, "there")), 0);
    EXPECT_EQ(read_item(4).summary, "");
    EXPECT_EQ(alerts(), std::vector<S>{"get: No such item\n"});
}

TEST_F(StoreFileTest, CutFileIsReported) {
    std::vector<RawRecord> recs;
    // 200 items with 40-character notes spread the data over several pages, so that every cut
    // below loses some items.
    for (int i = 1; i <= 200; i++) {
        TodoItem it = make(i % 3, 3, 0, 0, "item number " + std::to_string(i));
        it.note = S(40, 'n');
        recs.push_back({key_bytes(1000 + i), encode_item_value(it, RECORD_MODIFIED)});
    }
    put_raw(recs);
    const S path = data_file_path(), whole = file_bytes(path);
    ASSERT_EQ(listed(), 200u);
    ASSERT_TRUE(alerts().empty());
    const S damaged = "Damaged to-do file " + path + ": not every item could be read\n";
    // Cuts at a page boundary (the rest reads as empty pages) and inside one.
    for (size_t cut : {whole.size() - 4096, whole.size() / 2, size_t(4096 + 100)}) {
        write_bytes(path, whole.substr(0, cut));
        alerts().clear();
        // The items that can still be read are returned along with the single alert, so a short
        // list comes with a warning.
        size_t n = listed();
        EXPECT_LT(n, 200u) << cut;
        EXPECT_EQ(alerts(), std::vector<S>{damaged}) << cut;
        alerts().clear();
        Capture out;
        // The search still returns 0 on a damaged file; the alert is what tells of the loss.
        EXPECT_EQ(find_items("item", out.f), 0);
        count_category_items(1);
        // One alert from the search and one from the count.
        EXPECT_EQ(alerts(), (std::vector<S>{damaged, damaged})) << cut;
        // A purge does not write into a damaged file.
        const S before = file_bytes(path);
        alerts().clear();
        // The purge returns 1, and the comparison below shows that the cut file keeps its bytes.
        EXPECT_EQ(purge_completed(ALL_CATEGORIES), 1);
        EXPECT_EQ(alerts(), std::vector<S>{damaged}) << cut;
        EXPECT_EQ(file_bytes(path), before);
    }
}

// DB 1.85 loses a record that a put replaces with a longer value in some
// layouts of the file (measured: about a third of random edit sequences
// over 100 items); an edit must never lose an item, the edited one or
// another.
TEST_F(StoreFileTest, EditsThatGrowItemsLoseNothing) {
    std::mt19937 rng(2);
    std::map<int32_t, S> notes;
    for (int i = 0; i < 100; i++) {
        TodoItem it = make(0, 3, 0, 0, "item " + std::to_string(i));
        it.note = S(20 + rng() % 100, 'a');
        ASSERT_EQ(save_item(1000 + i, it), 0);
        notes[1000 + i] = it.note;
    }
    for (int e = 0; e < 300; e++) {
        int32_t key = 1000 + rng() % 100;
        TodoItem it = read_item(key);
        it.note = S(20 + rng() % 1800, 'a' + e % 26);
        ASSERT_EQ(save_item(key, it), 0);
        notes[key] = it.note;
    }
    SettingsMap m;
    std::map<int32_t, S> listed_notes;
    for (const TodoItem &it : list_items(ALL_CATEGORIES, m)) listed_notes[it.key] = it.note;
    EXPECT_EQ(listed_notes.size(), notes.size());
    EXPECT_TRUE(listed_notes == notes);
    for (const auto &kv : notes)
        EXPECT_EQ(read_item(kv.first).note.size(), kv.second.size()) << kv.first;
    EXPECT_TRUE(alerts().empty());
}

// An item too large for one page of the hash file is refused before
// anything is written: DB 1.85 stores it, but its walk then stops there
// and loses the items behind it (a 65,000-byte summary among 100 items
// lost 25 of them, and db_dump185 failed).
TEST_F(StoreFileTest, ItemTooLargeForARecordIsRefused) {
    for (int i = 1; i <= 100; i++) ASSERT_EQ(save_item(1000 + i, make(0, 3, 0, 0, "old")), 0);
    DB *db = open_store_for_reading();
    ASSERT_NE(db, nullptr);
    const size_t limit = store_record_limit(db);
    close_store(db);
    // key 4 bytes; value: flags, category, "3\x1f" "0\x1f" "0\x1f", two
    // separators, the summary, NUL
    const size_t fits = limit - 4 - 11;
    const S path = data_file_path();
    for (size_t size : {fits + 1, size_t(65000), size_t(65400), size_t(65536), size_t(200000)}) {
        const S before = file_bytes(path);
        alerts().clear();
        int32_t key = -1;
        EXPECT_EQ(save_item(0, make(0, 3, 0, 0, S(size, 'x')), &key), 1) << size;
        EXPECT_EQ(key, -1) << size;
        EXPECT_EQ(save_item(1001, make(0, 3, 0, 0, S(size, 'x'))), 1) << size;
        EXPECT_EQ(alerts(), (std::vector<S>{"put: Item too large\n", "put: Item too large\n"}))
            << size;
        EXPECT_TRUE(file_bytes(path) == before) << size;
    }
    alerts().clear();
    int32_t key = 0;
    ASSERT_EQ(save_item(0, make(0, 3, 0, 0, S(fits, 'y')), &key), 0);
    EXPECT_EQ(read_item(key).summary.size(), fits);
    ASSERT_EQ(save_item(1002, make(0, 3, 0, 0, S(fits, 'z'))), 0);
    EXPECT_EQ(listed(), 101u);
    EXPECT_EQ(read_item(1001).summary, "old");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(system(("db_dump185 -p '" + path + "' >/dev/null 2>&1").c_str()), 0);
}

} // namespace
