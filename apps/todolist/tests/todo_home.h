// todo_home.h - a private HOME for each test (the shared TempHomeTest), the store's
// alerts collected, and raw access to the data file through the DB 1
// library.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "alert.h"
#include "test_support.h"
#include "record.h"
#include "store.h"

// The bytes of a literal, embedded NULs included.
#define B(lit) std::string(lit, sizeof(lit) - 1)

struct RawRecord {
    std::string key;   // the key bytes
    std::string value; // the value bytes
};

class TodoHome : public TempHomeTest {
  protected:
    static std::vector<std::string> &alerts() {
        static std::vector<std::string> a;
        return a;
    }
    static void collect(const char *text) { alerts().push_back(text); }

    void SetUp() override {
        TempHomeTest::SetUp();
        alerts().clear();
        todo_set_alert_handler(collect);
    }
    void TearDown() override {
        todo_set_alert_handler(nullptr);
        TempHomeTest::TearDown();
    }

    // The number of items the store lists, all categories shown.
    static size_t listed() {
        SettingsMap m;
        return list_items(ALL_CATEGORIES, m).size();
    }

    static std::string key_bytes(int32_t key) {
        unsigned char b[4];
        encode_key(key, b);
        return std::string(reinterpret_cast<char *>(b), 4);
    }

    // Writes records straight into ~/to-do.dat (created when missing).
    void put_raw(const std::vector<RawRecord> &records) {
        DB *db = dbopen(data_file_path().c_str(), O_RDWR | O_CREAT, 0664, DB_HASH, nullptr);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->type, DB_HASH);
        for (const RawRecord &r : records) {
            DBT k = {const_cast<char *>(r.key.data()), r.key.size()};
            DBT v = {const_cast<char *>(r.value.data()), r.value.size()};
            ASSERT_EQ(db->put(db, &k, &v, 0), 0);
        }
        ASSERT_EQ(db->close(db), 0);
    }

    // Every record of ~/to-do.dat in walk order.
    std::vector<RawRecord> all_raw() {
        std::vector<RawRecord> out;
        DB *db = dbopen(data_file_path().c_str(), O_RDONLY, 0, DB_HASH, nullptr);
        if (!db) return out;
        DBT k, v;
        for (int r = db->seq(db, &k, &v, R_FIRST); r == 0; r = db->seq(db, &k, &v, R_NEXT))
            out.push_back({std::string(static_cast<char *>(k.data), k.size),
                           std::string(static_cast<char *>(v.data), v.size)});
        db->close(db);
        return out;
    }

    // The value of the record whose key is the bytes key, or "<none>".
    std::string raw_value_at(const std::string &key) {
        for (const RawRecord &r : all_raw())
            if (r.key == key) return r.value;
        return "<none>";
    }

    // The value of key, or "<none>".
    std::string raw_value(int32_t key) { return raw_value_at(key_bytes(key)); }

    static std::string run(const std::string &cmd) {
        std::string out;
        FILE *p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
        return out;
    }
};

// An item with the fields the tests vary; the rest keep their defaults.
inline TodoItem make(int32_t cat, int32_t prio, time_t due, time_t done,
                     const std::string &summary) {
    TodoItem it;
    it.category = cat;
    it.priority = prio;
    it.due = due;
    it.completed = done;
    it.summary = summary;
    return it;
}

// A private HOME whose change listener counts the calls of every write.
class ListenedHome : public TodoHome {
  protected:
    int calls = 0;
    static void count_call(Fl_Widget *, void *d) { ++static_cast<ListenedHome *>(d)->calls; }
    void SetUp() override {
        TodoHome::SetUp();
        add_change_listener(count_call, nullptr, this);
    }
    void TearDown() override {
        remove_change_listener(count_call, nullptr, this);
        TodoHome::TearDown();
    }
};
