// window_bench.cpp - times the to-do main window over the data file in $HOME.
//
// Usage: window_bench [first]   (on an X display; ~/to-do.dat filled
//                               beforehand)
// Prints, per listed item, the time from building the window to its first
// drawn list, and of a sort by summary with list wrap on (the settings
// write, the reload with one text measure per item, the redraw). With
// "first" it only builds the window with the settings it finds, waits for
// the first drawn list and ends: a start to be timed from outside.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "settings.h"
#include "task_browser.h"
#include "todo_app.h"
#include <zivu/window.h>

static double now_us() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Until the server has drawn everything the toolkit sent.
static void drawn(Fl_Window *w) {
    w->wait_for_expose();
    Fl::flush();
    XSync(fl_display, False);
}

int main(int argc, char **argv) {
    fl_open_display();
    if (argc == 2 && !strcmp(argv[1], "first")) {
        TodoApp *app = new TodoApp;
        drawn(app->window);
        return app->list->task_rows().empty() ? 1 : 0;
    }
    todo_settings_set("list_wrap", "0");
    todo_settings_set("sort", "priority");
    double t0 = now_us();
    TodoApp *app = new TodoApp;
    drawn(app->window);
    double t1 = now_us();
    size_t n = app->list->task_rows().size();
    if (n == 0) {
        fprintf(stderr, "window_bench: no items listed\n");
        return 1;
    }
    todo_settings_set("list_wrap", "1");
    double t2 = now_us();
    app->menu_button->picked(&app->menu_button->menu()[MENU_SORT_SUMMARY]);
    drawn(app->window);
    double t3 = now_us();
    printf("window: start to first drawn list (%zu items)           %8.3f us/item\n", n,
           (t1 - t0) / n);
    printf("window: sort by summary with list wrap on                %8.3f us/item\n",
           (t3 - t2) / n);
    delete app;
    return 0;
}
