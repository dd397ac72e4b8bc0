// dialup.cpp - dialling, the link monitor and the two link transitions.
#include "app.h"
#include "link.h"
#include "ppp_files.h"
#include "pppd.h"
#include "profiles.h"

#include <orglib/i18n.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Output.H>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>

int NetworkApp::start_dialup() {
    if (via->output() || !via->active() || !via->visible()) return 0;
    std::string name = chosen_profile >= 0 && chosen_profile < (int)profiles.size()
                           ? profiles[chosen_profile]
                           : std::string();
    std::string path = profile_path(name);
    SettingsMap profile;
    if (path.empty() || path.size() >= 1024 || settings_load(path, profile) != 0) {
        show_message(path + ":\n " + strerror(path.size() >= 1024 ? ENAMETOOLONG : errno));
        return 1;
    }
    switch (check_device_lock(lock_file_for(settings_get(profile, "device_type")))) {
    case 0: // a running pppd holds the device: the monitor finds its link
        return 0;
    case 1: show_status("Device locked"); return 1;
    }
    std::string why;
    if (write_ppp_files(profile, why) != 0) {
        show_message(why);
        return 1;
    }
    pid_t pid = spawn_pppd();
    if (pid < 0) {
        pppd_pid = 0;
        show_message(std::string(strerror(errno)) + "\n");
        return 1;
    }
    pppd_pid = pid;
    show_status(_("Starting PPP"));
    return 0;
}

void NetworkApp::start_monitor() {
    // The timer re-arms itself, so adding it twice would leave two monitors ticking.
    if (!Fl::has_timeout(link_monitor, this)) Fl::add_timeout(0.3, link_monitor, this);
}

void NetworkApp::link_monitor(void *data) {
    NetworkApp *app = (NetworkApp *)data;
    uint32_t now = peer_address();
    // Signal 0 only asks whether the process exists. main ignores SIGCHLD, so an ended pppd leaves
    // no zombie that would still answer.
    bool alive = app->pppd_pid > 0 && kill(app->pppd_pid, 0) == 0;
    LinkStep s = link_step(app->peer, now, app->pppd_pid, alive);
    if (s.down) {
        app->peer = 0;
        app->link_down();
        return; // the monitor ends with the link
    }
    if (s.up) {
        // Stored before link_up, which prints it; a non-zero peer also keeps the next tick from
        // reporting the link as new.
        app->peer = now;
        app->link_up();
    }
    if (s.pppd_ended) {
        // Only the dialling text is replaced; a later status stays.
        if (strcmp(app->status->value(), _("Starting PPP")) == 0)
            app->show_status(_("PPP Link Failed"));
        app->set_sync_label(false);
        app->running = 0;
        app->pppd_pid = 0;
        remove_ppp_files();
    }
    Fl::repeat_timeout(0.3, link_monitor, data);
}

void NetworkApp::link_up() {
    struct in_addr a;
    a.s_addr = peer;
    show_status((std::string("Linked ") + inet_ntoa(a)).c_str());
    show_message("Connecting socket, please wait!");
    // pppd and chat have read what they need.
    remove_ppp_files();
    Fl::add_timeout(0.2, connect_timer, this);
}

void NetworkApp::link_down() {
    show_status("Disconnected");
    // Without a lock path peer_address() gives 0 until the next check_device_lock.
    clear_lock_path();
    // A connect still waiting out its 0.2 seconds must not fire once the link is gone.
    Fl::remove_timeout(connect_timer, this);
    close_partner();
    pppd_pid = 0;
    running = 0;
    peer = 0;
    set_sync_label(false);
}
