// beam_menu_test.cpp - beam menu entries on real windows: the pick calls the right handler with
// its action and a writable file; a dialog's registration dies with it.
#include "test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Window.H>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harbel/beam.h"
#include "x11_fixture.h"

namespace {

struct Seen {
    Fl_Widget *widget;
    std::string action;
    std::string who;
};
std::vector<Seen> seen;
std::vector<std::string> sent;

struct Owner {
    std::string name;
    const char *own_action; // what the handler beams on
};

void handler(Fl_Widget *w, const char *action, FILE *out, void *data) {
    auto *o = static_cast<Owner *>(data);
    seen.push_back({w, action, o->name});
    if (std::string(action) == o->own_action) fprintf(out, "%s beams\n", o->name.c_str());
}

int sender(const char *path, const char *, void *) {
    FILE *f = fopen(path, "r");
    char buf[128] = "";
    if (f) {
        if (!fgets(buf, sizeof buf, f)) buf[0] = 0;
        fclose(f);
    }
    sent.push_back(buf);
    return 0;
}

void menu_cb(Fl_Widget *, void *) {}

Fl_Menu_Item main_menu[] = {
    {"About", 0, menu_cb, 0, FL_MENU_DIVIDER},
    {"Sort", 0, 0, 0, FL_SUBMENU},
    {"Input order", 0, menu_cb, 0, FL_MENU_RADIO},
    {0},
    {"Purge completed", 0, menu_cb},
    {0},
};

class BeamMenu : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        setenv("TMPDIR", dir.c_str(), 1);
        seen.clear();
        sent.clear();
        beam_set_sender(sender, nullptr);
    }
    void TearDown() override {
        beam_unregister(handler, &main_owner);
        beam_unregister(handler, &dialog_owner);
        delete main_win;
        delete dialog;
        unsetenv("TMPDIR");
        TempDirTest::TearDown();
    }
    // the main window: a menu button whose menu gets the beam entry
    void build_main() {
        main_win = new Fl_Window(160, 220, "main");
        menu = new Fl_Menu_Button(0, 0, 60, 16, "Menu");
        main_win->end();
        menu->copy(main_menu);
        before = menu->size();
        beam_set_default_name("unknown.tdf");
        entry = beam_menu_add(menu, "Beam Category", "Beam");
        beam_register(handler, &main_owner); // before the window shows: no owner
        show_and_wait(main_win);
    }
    const Fl_Menu_Item *beam_item() { return &menu->menu()[entry]; }

    Owner main_owner{"main", "Category"};
    Owner dialog_owner{"dialog", "Beam this"};
    Fl_Window *main_win = nullptr;
    Fl_Window *dialog = nullptr;
    Fl_Menu_Button *menu = nullptr;
    int before = 0, entry = -1;
};

TEST_F(BeamMenu, EntryCallsHandlerWithItsActionAndAFile) {
    build_main();
    ASSERT_GE(entry, 0);
    EXPECT_EQ(entry, before - 1) << "appended after the given items, before the end mark";
    EXPECT_STREQ(beam_item()->label(), "Beam Category");
    EXPECT_STREQ(menu->menu()[4].label(), "Purge completed") << "given positions unchanged";

    menu->picked(beam_item());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].widget, menu);
    EXPECT_EQ(seen[0].action, "Category");
    EXPECT_EQ(seen[0].who, "main");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "main beams\n");
}

TEST_F(BeamMenu, RealPickThroughThePopup) {
    build_main();
    // open the menu with a click; the popup runs its own loop, where a
    // timeout goes to the last item and takes it
    Fl::add_timeout(0.5, [](void *) {
        if (Fl::grab()) (void)!system("xdotool key Up Return");
    });
    auto picked = [](void *) { return !seen.empty(); };
    ASSERT_TRUE(xdo_click(main_win, 20, 8, picked, nullptr));
    EXPECT_EQ(seen[0].action, "Category");
    EXPECT_EQ(seen[0].widget, menu);
}

TEST_F(BeamMenu, DialogRegistrationWithdrawnWhenDialogDeleted) {
    build_main();
    dialog = new Fl_Window(160, 220, "ToDo Edit");
    dialog->end();
    show_and_wait(dialog);
    beam_set_default_name("unknown.tdf");
    beam_register(handler, &dialog_owner); // after showing: owned by the dialog

    // the main window's entry still reaches the main window's handler
    menu->picked(beam_item());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back().who, "main");
    // a request without a widget goes to the newest: the dialog
    EXPECT_EQ(beam_request(nullptr, "Beam this"), 0);
    EXPECT_EQ(seen.back().who, "dialog");
    EXPECT_EQ(sent.back(), "dialog beams\n");

    delete dialog;
    dialog = nullptr;
    seen.clear();
    EXPECT_EQ(beam_request(nullptr, "Beam this"), 1) << "main's handler writes nothing for it";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].who, "main");
}

TEST_F(BeamMenu, LabelsWithMenuCharactersStayOneEntry) {
    build_main();
    int n = menu->size();
    int i = beam_menu_add(menu, "Beam A/B_C", "Beam");
    EXPECT_EQ(menu->size(), n + 1) << "no submenu made";
    EXPECT_STREQ(menu->menu()[i].label(), "Beam A/B_C");
    menu->picked(&menu->menu()[i]);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].action, "A/B_C");
    EXPECT_EQ(beam_menu_add(nullptr, "x", "Beam"), -1);
    EXPECT_EQ(beam_menu_add(menu, nullptr, "Beam"), -1);
}

TEST_F(BeamMenu, EntryWithItsOwnActionShowsTheLabelPassesTheAction) {
    build_main();
    int i = beam_menu_add_action(menu, "Kategorie senden", "Category");
    ASSERT_GE(i, 0);
    EXPECT_STREQ(menu->menu()[i].label(), "Kategorie senden");
    menu->picked(&menu->menu()[i]);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].action, "Category");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "main beams\n");
    EXPECT_EQ(beam_menu_add_action(menu, "x", nullptr), -1);
    EXPECT_EQ(beam_menu_add_action(nullptr, "x", "y"), -1);
}

TEST_F(BeamMenu, MenuDeletedWithItsWindow) {
    build_main();
    delete main_win; // the entry's bookkeeping goes at the next call
    main_win = nullptr;
    menu = nullptr;
    EXPECT_EQ(beam_request(nullptr, "Category"), 0);
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
