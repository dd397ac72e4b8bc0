/* launcher_bar.cpp - the bar window and what its buttons do. */
#include "launcher_bar.h"
#include "bell.h"
#include "execling.h"
#include "launch_menu.h"
#include "notice.h"
#include "startup_list.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <orglib/device.h>
#include <orglib/paths.h>
#include <soloexec.h>
#include <string>

// The toolkit's switch for not making non-modal windows transient for
// another window.
extern int fl_disable_transient_for;

namespace {

const LaunchRecord records[] = {
    {"Contacts", "~/.wmx/.contacts"},     {"To Do", "~/.wmx/.to-do"},
    {"Schedule", "~/.wmx/.schedule"},     {"Notes", "~/.wmx/.notes"},
    {"Calculator", "~/.wmx/.calculator"}, {"Keyboard", "~/.wmx/.keyboard"},
};
const char *const labels[] = {"Zu", "Co", "To", "Pl", "Me", "Ca", "Ke"};

void draw_nothing(int, int, int, int, Fl_Color) {}

void launch_button(Fl_Widget *, void *data) {
    click_bell();
    const LaunchRecord *record = static_cast<const LaunchRecord *>(data);
    if (!record) {
        open_launch_menu();
        return;
    }
    show_notice(record->name);
    std::string path = expand_tilde(record->path);
    char *argv[] = {&path[0], nullptr};
    rerun_or_run(argv);
}

// Escape and the window manager's close request would end the toolkit loop
// and with it the session: the bar stays.
void ignore_close(Fl_Widget *, void *) {}

} // namespace

Launcher_Bar::Launcher_Bar() {
    execling("/usr/bin/zuwm", "-cursor", "255");
    run_startup_list();
    Fl::set_boxtype(FL_FREE_BOXTYPE, draw_nothing, 0, 0, 0, 0);

    // Seven buttons across the screen; the outer two stick out by 4 pixels
    // (24 wide from x -10 on a 160-pixel screen).
    button_width = (Fl::w() + 8) / 7;
    bar_height = DEVICE_BAR_H;
    // The toolkit's screen height is the work area the window manager
    // reports; the bar lies below it.
    window = new Fl_Window(0, Fl::h() + DEVICE_BAR_GAP, Fl::w(), bar_height);
    window->clear_border();
    window->color(FL_GRAY);
    window->xclass("zusm");
    window->callback(ignore_close);
    for (int i = 0; i < 7; i++) add_bar_button(i, labels[i], i == 0 ? nullptr : &records[i - 1]);
    window->set_non_modal();
    fl_disable_transient_for = 1;
    window->end();
    window->show();
}

void Launcher_Bar::add_bar_button(int index, const char *label, const LaunchRecord *record) {
    Fl_Button *b = new Fl_Button(index * button_width - 10, 1, button_width, bar_height, label);
    b->callback(launch_button, const_cast<LaunchRecord *>(record));
}
