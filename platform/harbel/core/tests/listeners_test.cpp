// listeners_test.cpp - the change-listener registry, also while it notifies.
#include "harbel/listeners.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Log {
    ListenerRegistry *reg;
    std::string calls;
    int depth = 0;
};

Fl_Widget *const W1 = reinterpret_cast<Fl_Widget *>(0x10);
Fl_Widget *const W2 = reinterpret_cast<Fl_Widget *>(0x20);

void record_a(Fl_Widget *, void *d) {
    static_cast<Log *>(d)->calls += 'a';
}
void record_b(Fl_Widget *, void *d) {
    static_cast<Log *>(d)->calls += 'b';
}
void record_c(Fl_Widget *, void *d) {
    static_cast<Log *>(d)->calls += 'c';
}

// A window that closes in its listener removes itself and the one after it.
void remove_self_and_next(Fl_Widget *w, void *d) {
    Log *log = static_cast<Log *>(d);
    log->calls += 'r';
    listeners_remove(*log->reg, remove_self_and_next, w, d);
    listeners_remove(*log->reg, record_b, W2, d);
}

// A dialog opened from a listener registers itself.
void add_c(Fl_Widget *, void *d) {
    Log *log = static_cast<Log *>(d);
    log->calls += '+';
    listeners_add(*log->reg, record_c, nullptr, d);
}

// A listener that writes, and so notifies again, once.
void renotify(Fl_Widget *, void *d) {
    Log *log = static_cast<Log *>(d);
    log->calls += 'n';
    if (log->depth++ == 0) listeners_notify(*log->reg);
}

TEST(Listeners, AddRemoveNotifyByTriple) {
    ListenerRegistry reg;
    Log log{&reg, "", 0};
    EXPECT_EQ(listeners_add(reg, record_a, W1, &log), 0);
    EXPECT_EQ(listeners_add(reg, record_b, W1, &log), 0);
    EXPECT_EQ(listeners_add(reg, record_a, W2, &log), 0);
    EXPECT_EQ(listeners_add(reg, nullptr, W2, &log), -1);
    listeners_notify(reg);
    EXPECT_EQ(log.calls, "aba");

    EXPECT_EQ(listeners_remove(reg, record_a, W2, nullptr), -1); // other data
    EXPECT_EQ(listeners_remove(reg, record_a, W1, &log), 0);
    EXPECT_EQ(listeners_remove(reg, record_a, W1, &log), -1);
    log.calls.clear();
    listeners_notify(reg);
    EXPECT_EQ(log.calls, "ba");
}

TEST(Listeners, ChangesDuringNotify) {
    ListenerRegistry reg;
    Log log{&reg, "", 0};
    listeners_add(reg, record_a, W1, &log);
    listeners_add(reg, remove_self_and_next, W1, &log);
    listeners_add(reg, record_b, W2, &log);
    listeners_add(reg, add_c, nullptr, &log);
    listeners_notify(reg);
    EXPECT_EQ(log.calls, "ar+"); // b was removed before its turn, c is new

    log.calls.clear();
    listeners_notify(reg);
    EXPECT_EQ(log.calls, "a+c"); // and add_c registers one more c
    EXPECT_EQ(reg.entries.size(), 4u);
}

TEST(Listeners, NestedNotify) {
    ListenerRegistry reg;
    Log log{&reg, "", 0};
    listeners_add(reg, renotify, nullptr, &log);
    listeners_add(reg, record_a, nullptr, &log);
    listeners_notify(reg);
    EXPECT_EQ(log.calls, "nnaa");
}

} // namespace
