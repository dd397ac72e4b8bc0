// kill_test.cpp - writes of many records killed with SIGKILL part-way: an
// import, a purge and a category deletion run in a child process over a
// real DB 1.85 file, killed at several points from before the first write
// to after the end. The file must then read whole and hold exactly what it
// held before or what the finished write leaves.
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "categories.h"
#include "store.h"
#include "todo_home.h"
#include "vtodo.h"

namespace {

using S = std::string;
using Records = std::map<S, S>; // key bytes -> value bytes

class KillTest : public TodoHome {
  protected:
    Records records() {
        Records m;
        for (const RawRecord &r : all_raw()) m[r.key] = r.value;
        return m;
    }
    static S file_bytes(const S &path) {
        std::ifstream in(path, std::ios::binary);
        return S(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void write_bytes(const S &path, const S &bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // n items with keys from 1001, every third completed, categories 0-3.
    void fill(int n) {
        std::vector<RawRecord> recs;
        std::vector<CategoryEntry> cats;
        for (int c = 1; c <= 3; c++) cats.push_back({0, 0, uint8_t(c), "cat " + std::to_string(c)});
        recs.push_back({key_bytes(CATEGORIES_KEY),
                        join_record_value(RECORD_MODIFIED, 0, categories_format(cats))});
        for (int i = 1; i <= n; i++) {
            TodoItem it = make(i % 4, 1 + i % 5, 0, i % 3 ? 0 : 1000000 + i,
                               "stored item " + std::to_string(i));
            it.note = "a note of some length for item " + std::to_string(i);
            recs.push_back({key_bytes(1000 + i), encode_item_value(it, RECORD_MODIFIED)});
        }
        put_raw(recs);
    }

    // Runs op in a child process. kill_after < 0 lets it end; otherwise the
    // child gets SIGKILL that long after it started. *killed tells whether
    // the signal ended it (rather than the child itself); the time the
    // child ran is returned.
    static std::chrono::microseconds run_child(const std::function<int()> &op,
                                               std::chrono::microseconds kill_after, bool *killed) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            // The child's messages are not the test's.
            todo_set_alert_handler(nullptr);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(3);
            _exit(op() == 0 ? 0 : 1);
        }
        EXPECT_GT(pid, 0);
        if (kill_after.count() >= 0) {
            std::this_thread::sleep_for(kill_after);
            kill(pid, SIGKILL);
        }
        int st = 0;
        EXPECT_EQ(waitpid(pid, &st, 0), pid);
        *killed = WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
        if (!*killed) {
            EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - t0);
    }

    // The file reads whole: db_dump185 walks it and the store's walk meets
    // every record its header counts.
    void expect_whole(const char *what) {
        EXPECT_EQ(system(("db_dump185 -p '" + data_file_path() + "' >/dev/null 2>&1").c_str()), 0)
            << what;
        alerts().clear();
        DB *db = open_store_for_reading();
        ASSERT_NE(db, nullptr) << what;
        EXPECT_EQ(walk_store(db, [](const DBT &, const DBT &) {}), 0) << what;
        close_store(db);
        EXPECT_TRUE(alerts().empty()) << what << ": " << alerts()[0];
    }

    // Runs op to its end once from the file as it is now, then again from
    // the same bytes killed at points spread over the time that took. Each
    // time the file must read whole and hold what is_before or is_after
    // accept. Returns how many kills landed before op ended.
    int kill_at_points(const std::function<int()> &op,
                       const std::function<bool(const Records &)> &is_before,
                       const std::function<bool(const Records &)> &is_after) {
        const S path = data_file_path(), start = file_bytes(path);
        bool killed = false;
        auto whole = run_child(op, std::chrono::microseconds(-1), &killed);
        expect_whole("uninterrupted");
        EXPECT_TRUE(is_after(records())) << "the write itself did not finish";
        int landed = 0;
        for (double f : {0.0, 0.05, 0.15, 0.3, 0.45, 0.6, 0.7, 0.8, 0.9, 0.97, 1.5}) {
            write_bytes(path, start);
            run_child(op, std::chrono::microseconds(long(whole.count() * f)), &killed);
            landed += killed;
            std::string at = "killed at " + std::to_string(f) + (killed ? "" : " (ended)");
            expect_whole(at.c_str());
            Records now = records();
            EXPECT_TRUE(is_before(now) || is_after(now)) << at << ": " << now.size() << " records";
        }
        return landed;
    }
};

TEST_F(KillTest, ImportKilledPartWayLosesNothing) {
    fill(100);
    const Records before = records();
    const int n = 20000;
    const S cal = home + "/big.vcs";
    {
        std::ofstream f(cal, std::ios::binary);
        f << "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
        for (int i = 0; i < n; i++)
            f << "BEGIN:VTODO\r\nDUE:20270" << 1 + i % 9 << "1" << i % 10
              << "\r\nDESCRIPTION:imported " << i << "\r\nPRIORITY:" << 1 + i % 5
              << "\r\nEND:VTODO\r\n";
        f << "END:VCALENDAR\r\n";
    }
    // Every record stored before stays as it was, and either none or all of
    // the imported ones are there.
    auto keeps_old = [&](const Records &r) {
        for (const auto &kv : before) {
            auto it = r.find(kv.first);
            if (it == r.end() || it->second != kv.second) return false;
        }
        return true;
    };
    auto is_before = [&](const Records &r) { return r == before; };
    auto is_after = [&](const Records &r) {
        if (!keeps_old(r) || r.size() != before.size() + n) return false;
        std::set<S> summaries;
        for (const auto &kv : r)
            if (!before.count(kv.first))
                summaries.insert(
                    decode_item_value(0, kv.second.data(), kv.second.size(), nullptr).summary);
        return summaries.size() == size_t(n);
    };
    int landed = kill_at_points([&] { return import_vcalendar(cal.c_str()); }, is_before, is_after);
    EXPECT_GE(landed, 3);
}

TEST_F(KillTest, PurgeAndCategoryDeletionKilledPartWayLoseNothing) {
    fill(20000);
    const S path = data_file_path(), start = file_bytes(path);
    const struct {
        const char *what;
        std::function<int()> op;
    } cases[] = {
        {"purge", [] { return purge_completed(ALL_CATEGORIES); }},
        {"delete category", [] { return delete_category(2); }},
    };
    for (const auto &c : cases) {
        write_bytes(path, start);
        const Records before = records();
        // The finished write, in this process, is the one outcome besides
        // the file as it was.
        ASSERT_EQ(c.op(), 0) << c.what;
        const Records after = records();
        ASSERT_NE(after, before) << c.what;
        write_bytes(path, start);
        int landed = kill_at_points(
            c.op, [&](const Records &r) { return r == before; },
            [&](const Records &r) { return r == after; });
        EXPECT_GE(landed, 3) << c.what;
    }
}

} // namespace
