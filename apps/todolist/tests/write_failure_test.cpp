// write_failure_test.cpp - a write that the file system refuses is reported, not shown as saved.
// A test program of its own: when close cannot write its pages, the DB 1
// library returns without freeing its buffers, and that leak (the
// library's, not the store's) is suppressed here only (db1_leaks.h).
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>

#include "categories.h"
#include "db1_leaks.h"
#include "store.h"
#include "todo_home.h"

namespace {

using S = std::string;

class WriteFailureTest : public TodoHome {
  protected:
    // Runs op while the file size limit is 0, so that every write(2) to a
    // file fails with EFBIG, rewrites of existing pages included.
    static int with_no_file_writes(const std::function<int()> &op) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit old, lim;
        getrlimit(RLIMIT_FSIZE, &old);
        lim = old;
        lim.rlim_cur = 0;
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return -100;
        int rc = op();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, SIG_DFL);
        return rc;
    }
    std::vector<std::pair<S, S>> records() {
        std::vector<std::pair<S, S>> v;
        for (const RawRecord &r : all_raw()) v.emplace_back(r.key, r.value);
        return v;
    }
    static S file_bytes(const S &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(WriteFailureTest, FailedWriteIsReportedNotSaved) {
    ASSERT_EQ(save_item(50, make(0, 1, 0, 0, "small")), 0);
    // A file size limit makes the library's page writes fail with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old, lim;
    getrlimit(RLIMIT_FSIZE, &old);
    lim = old;
    lim.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    TodoItem big = make(0, 1, 0, 0, S(200000, 'x'));
    int rc = save_item(51, big);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(rc, 1);
    ASSERT_FALSE(alerts().empty());
    EXPECT_TRUE(alerts()[0].rfind("put: ", 0) == 0 || alerts()[0].rfind("close: ", 0) == 0)
        << alerts()[0];
}

TEST_F(WriteFailureTest, EveryWriterReportsAFailedWrite) {
    ASSERT_EQ(save_item(60, make(1, 2, 0, 1000, "done")), 0);
    ASSERT_EQ(save_item(61, make(2, 2, 0, 0, "stray")), 0);
    ASSERT_EQ(set_category(255, "Work"), 0);
    const auto before = records();
    // The writers of many records write a copy of the file, which fails
    // as it is made.
    const struct {
        const char *what;
        std::function<int()> op;
        std::vector<S> alerts; // what the first alert begins with
    } cases[] = {
        {"save", [] { return save_item(60, make(1, 1, 0, 0, "changed")); }, {"put: ", "close: "}},
        {"new item", [] { return save_item(0, make(1, 1, 0, 0, "new")); }, {"put: ", "close: "}},
        {"new items",
         [] { return save_new_items({make(1, 1, 0, 0, "new")}) < 0 ? 1 : 0; },
         {"dbopen: "}},
        {"delete", [] { return delete_item(60); }, {"put: ", "close: "}},
        {"purge", [] { return purge_completed(ALL_CATEGORIES); }, {"dbopen: "}},
        {"add category", [] { return set_category(255, "Home"); }, {"put: ", "close: "}},
        {"rename category", [] { return set_category(1, "Office"); }, {"put: ", "close: "}},
        {"delete category", [] { return delete_category(1); }, {"dbopen: "}},
        {"categories record", [] { return write_categories_text(""); }, {"put: ", "close: "}},
    };
    for (const auto &c : cases) {
        alerts().clear();
        EXPECT_NE(with_no_file_writes(c.op), 0) << c.what;
        ASSERT_FALSE(alerts().empty()) << c.what;
        bool known = false;
        for (const S &a : c.alerts) known |= alerts()[0].rfind(a, 0) == 0;
        EXPECT_TRUE(known) << c.what << ": " << alerts()[0];
        EXPECT_EQ(records(), before) << c.what;
        // Nothing is left beside the file.
        EXPECT_EQ(TodoHome::run("ls -A '" + home + "'"), "to-do.dat\n") << c.what;
    }
}

TEST_F(WriteFailureTest, UnreadableCategoriesRecordIsNeverOverwritten) {
    std::vector<CategoryEntry> list;
    for (int i = 1; i <= 20; i++)
        list.push_back({0, 0, uint8_t(i), "category " + std::to_string(i)});
    ASSERT_EQ(write_categories_text(categories_format(list)), 0);

    // Cut the file short in the middle of a page: the library reads a page
    // that ends early as an error (EFTYPE), a failure of its get. Pages past
    // the end read as new empty pages, so the first cut, page by page, that
    // makes the get fail is the middle of the record's bucket page. Bytes
    // spoiled in place would not do: the library follows them as page
    // offsets and crashes. The page size is the header's bucket size
    // (big-endian, after magic, version and byte order).
    const S path = data_file_path();
    const S whole = file_bytes(path);
    ASSERT_GE(whole.size(), 16u);
    uint32_t bsize = (uint8_t(whole[12]) << 24) | (uint8_t(whole[13]) << 16) |
                     (uint8_t(whole[14]) << 8) | uint8_t(whole[15]);
    ASSERT_GT(bsize, 0u);
    int got = 0;
    for (size_t cut = bsize + bsize / 2; got != -1 && cut < whole.size(); cut += bsize) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        DB *db = open_store_for_reading();
        ASSERT_NE(db, nullptr);
        S value;
        got = get_record(db, CATEGORIES_KEY, &value);
        close_store(db);
    }
    ASSERT_EQ(got, -1); // the library reports an error, not a missing record

    const S spoiled = file_bytes(path);
    EXPECT_EQ(set_category(255, "Home"), -1);
    EXPECT_EQ(set_category(1, "Office"), -1);
    EXPECT_EQ(delete_category(1), -1);
    ASSERT_EQ(alerts().size(), 3u);
    for (const S &a : alerts()) EXPECT_EQ(a.rfind("get: ", 0), 0u) << a;
    EXPECT_EQ(file_bytes(path), spoiled); // no empty list written over it
}

} // namespace
