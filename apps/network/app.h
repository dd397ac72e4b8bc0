// app.h - the one application object of network: the sync window's
// widgets and the state of the link and of the partner session, with the
// timers and the socket callback that run on the toolkit's loop.
#pragma once

#include "partner.h"

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Menu_Button;
class Fl_Multiline_Output;
class Fl_Output;
class Fl_Paged_Group;
class Fl_Widget;
class Progress_Widget;
class Zivu_Window;

class NetworkApp {
  public:
    // Builds the sync window, hidden (sync_window.cpp).
    NetworkApp();

    // Lists the profiles into Via and the saved action into Action.
    void refresh_selectors();

    // The Sync button: starts a run, or cancels the one in progress.
    static void sync_pressed(Fl_Widget *button, void *app);

    // Widgets (sync_window.cpp builds them).
    Zivu_Window *window = nullptr;
    Fl_Output *status = nullptr;
    Fl_Multiline_Output *message = nullptr;
    Progress_Widget *progress = nullptr;
    Fl_Menu_Button *menu = nullptr;
    Fl_Button *done = nullptr;
    Fl_Button *sync = nullptr;
    Fl_Menu_Button *action = nullptr;
    Fl_Menu_Button *via = nullptr;
    Fl_Paged_Group *pages = nullptr;

    // Link and session.
    pid_t pppd_pid = 0; // our pppd child, 0 for none
    uint32_t peer = 0;  // the peer's address, network order; 0 = no link
    PartnerConn conn;   // the partner connection (its own "none")
    int running = 0;    // a run is in progress: Sync reads "Cancel"
    bool pending_action = false;
    std::deque<std::string> questions; // waiting to be put to the user
    bool asking = false;               // a question dialog is open
    std::vector<std::string> profiles; // the Via items' profile names
    int chosen_profile = -1;

    // What the session Parts write into the window.
    void show_status(const char *text);
    void show_message(const std::string &text);
    void set_sync_label(bool cancel);
    void set_progress(double v);

    // Dialling and the link (dialup.cpp).
    int start_dialup();
    void start_monitor();
    void link_up();
    void link_down();
    static void link_monitor(void *app);

    // The partner session (session.cpp).
    static void connect_timer(void *app);
    int connect_partner();
    int send_action();
    void handle_message(const PartnerMessage &msg);
    static void partner_ready(int fd, void *app);
    static void partner_timeout(void *app);
    static void ask_question(void *app);
    static void refresh_next(void *app);
    void close_partner();

  private:
    void watch_partner();
    void partner_failed(int why, int err, PartnerConn::State was);
    int watched_fd_ = -1;
    std::deque<std::string> refresh_queue_;
};

// The process-wide object; NULL until the first argument callback.
extern NetworkApp *network_app;
