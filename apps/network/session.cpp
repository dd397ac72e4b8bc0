// session.cpp - Sync and Cancel, and the session with the sync partner.
#include "app.h"
#include "ppp_files.h"
#include "profiles.h"

#include <soloexec.h>

#include <orglib/fl_dialog.h>
#include <orglib/fl_text.h>
#include <orglib/msg.h>
#include <orglib/i18n.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

// Connecting and registering may take this long before the attempt is
// given up; a registered session has no limit (the desktop user may take
// their time).
static const double PARTNER_STAGE_SECONDS = 15.0;
// Questions kept while one is on screen.
static const size_t QUESTIONS_MAX = 16;

// Carries a sync from the button press to the partner's end message, all inside the toolkit's
// event loop. A first press starts the monitor and the dial-up; a press while running is set
// cancels instead. connect_partner needs the peer address and opens the connection, partner_ready
// steps it whenever the socket is ready, and handle_message acts on each message. An action that
// cannot be sent before registration waits in pending_action. close_partner takes down the
// descriptor watch and the stage timer together with the connection.
void NetworkApp::sync_pressed(Fl_Widget *, void *data) {
    NetworkApp *app = (NetworkApp *)data;
    if (!app->running) {
        app->start_monitor();
        app->show_message("Synchronizing started");
        if (app->start_dialup() != 0) return;
        app->pending_action = !app->send_action();
        app->running = 1;
        app->set_sync_label(true);
        return;
    }
    if (app->pppd_pid > 0) {
        if (app->conn.state() == PartnerConn::REGISTERED && app->conn.send_word(CMD_HANGUP)) {
            app->show_message(_("Asking server let me hangup.\nPlease wait."));
        } else {
            kill(app->pppd_pid, SIGINT);
            app->show_message(_("As your commanded."));
        }
    } else {
        app->show_message(_("Maybe other application started network."));
    }
    app->running = 0;
    app->set_sync_label(false);
    remove_ppp_files();
}

// Returns 0 without sending until the connection is registered, which is how sync_pressed learns
// that the action must wait. The menu index is added to CMD_ACTION, so index 2 sends CMD_ACTION +
// 2; -1, the menu's value for no choice, is sent as 0.
int NetworkApp::send_action() {
    if (conn.state() != PartnerConn::REGISTERED) return 0;
    int n = action->value();
    if (n < 0 || n > 3) n = 0;
    return conn.send_word((uint16_t)(CMD_ACTION + n));
}

void NetworkApp::connect_timer(void *data) {
    ((NetworkApp *)data)->connect_partner();
}

int NetworkApp::connect_partner() {
    if (peer == 0) return -1;
    SettingsMap info;
    settings_load(vlb_path(".vlb_info"), info);
    std::string record;
    if (registration_record(info, record) != 0) {
        show_message("DuVire partner refused authentication.");
        pending_action = false;
        return -1;
    }
    if (conn.open(peer, PARTNER_PORT, record) != 0) {
        show_message(strerror(errno));
        return -1;
    }
    watch_partner();
    // The toolkit would keep an older timeout beside the new one, so a second attempt drops it
    // first and gets its full 15 seconds.
    Fl::remove_timeout(partner_timeout, this);
    Fl::add_timeout(PARTNER_STAGE_SECONDS, partner_timeout, this);
    return 0;
}

// Sets the watch up afresh, since a step can change whether there is something to write. Write
// readiness is asked for only then: a connected socket is nearly always writable, and the loop
// would otherwise call partner_ready without pause. The old watch is removed by its remembered
// number, not by conn.fd(), which may differ by now.
void NetworkApp::watch_partner() {
    if (watched_fd_ >= 0) Fl::remove_fd(watched_fd_);
    watched_fd_ = -1;
    if (!conn.is_open()) return;
    watched_fd_ = conn.fd();
    Fl::add_fd(watched_fd_, FL_READ, partner_ready, this);
    if (conn.wants_write()) Fl::add_fd(watched_fd_, FL_WRITE, partner_ready, this);
}

// The watch goes before the close, because the system may hand the same descriptor number to
// another file afterwards. running and the button are left to the caller.
void NetworkApp::close_partner() {
    if (watched_fd_ >= 0) Fl::remove_fd(watched_fd_);
    watched_fd_ = -1;
    Fl::remove_timeout(partner_timeout, this);
    conn.close();
}

void NetworkApp::partner_failed(int why, int err, PartnerConn::State was) {
    close_partner();
    pending_action = false;
    switch (why) {
    case PartnerConn::FAIL_REFUSED: show_message("DuVire partner refused authentication."); break;
    case PartnerConn::FAIL_NOT_REGISTERED: show_message("DuVire partner not registered."); break;
    case PartnerConn::FAIL_AUTH: show_message("DuVire partner failed authentication."); break;
    case PartnerConn::FAIL_TIMEOUT:
        if (was != PartnerConn::CONNECTING) {
            show_message("DuVire partner failed authentication.");
            break;
        }
        err = ETIMEDOUT;
        // fall through
    default: show_message("Could not connect to DuVire partner."); msg_errno(err, "connect");
    }
}

void NetworkApp::partner_timeout(void *data) {
    NetworkApp *app = (NetworkApp *)data;
    // Taken before expire, so that partner_failed is told the stage in which the time ran out.
    PartnerConn::State was = app->conn.state();
    int why;
    if (app->conn.expire(why) == PartnerConn::EV_FAILED) app->partner_failed(why, 0, was);
}

void NetworkApp::partner_ready(int fd, void *data) {
    NetworkApp *app = (NetworkApp *)data;
    if (fd != app->conn.fd()) return;
    // Each step reads at most once, so a partner that keeps sending never
    // holds the loop; what is left comes with the next callback.
    for (;;) {
        PartnerMessage msg;
        int why, err;
        PartnerConn::State was = app->conn.state();
        PartnerConn::Event ev = app->conn.step(msg, why, err);
        if (ev == PartnerConn::EV_NONE) break;
        if (ev == PartnerConn::EV_REGISTERED) {
            Fl::remove_timeout(partner_timeout, app);
            if (app->pending_action) app->send_action();
            app->pending_action = false;
        } else if (ev == PartnerConn::EV_FAILED) {
            app->partner_failed(why, err, was);
            return;
        } else if (ev == PartnerConn::EV_CLOSED) {
            app->close_partner();
            app->pending_action = false;
            app->running = 0;
            app->set_sync_label(false);
            app->show_message("Connection to DuVire partner lost.");
            return;
        } else {
            app->handle_message(msg);
            if (!app->conn.is_open()) return; // an end message
        }
    }
    // Reached only after EV_NONE; the paths that close the connection return earlier, with the
    // watch already removed.
    app->watch_partner();
}

void NetworkApp::handle_message(const PartnerMessage &msg) {
    MessageEffect e = message_effect(msg.flags);
    switch (e.kind) {
    case MessageEffect::END: {
        close_partner();
        double pause = 0;
        if (pppd_pid > 0) {
            kill(pppd_pid, SIGTERM);
            // The link goes down before the programs are asked to reload.
            pause = 2.0;
        }
        if (e.result == 1) show_message("Operation aborted!");
        if (e.result == 2) show_message("Operation completed.");
        running = 0;
        set_sync_label(false);
        set_progress(0);
        for (const std::string &entry : refresh_entries(msg.text)) refresh_queue_.push_back(entry);
        // refresh_next sets its own next timeout while entries remain, so one already pending will
        // also serve the new entries. A second chain would break the one-second spacing.
        if (!refresh_queue_.empty() && !Fl::has_timeout(refresh_next, this))
            Fl::add_timeout(pause, refresh_next, this);
        break;
    }
    case MessageEffect::QUESTION:
        if (!msg.has_text) break;
        if (questions.size() >= QUESTIONS_MAX) break;
        questions.push_back(msg.text);
        // Each question sets its own timer; one that fires while a dialog is open finds asking set
        // and returns at once.
        Fl::add_timeout(0.2, ask_question, this);
        break;
    case MessageEffect::STATUS:
        if (e.running != (running != 0)) {
            running = e.running;
            set_sync_label(e.running);
        }
        // The effect counts in tenths and the bar runs from 0 to 1, so 7 becomes 0.7. A negative
        // count leaves the bar as it is.
        if (e.tenths >= 0) set_progress(e.tenths / 10.0);
        if (e.set_text) show_message(msg.text);
        break;
    }
}

void NetworkApp::ask_question(void *data) {
    NetworkApp *app = (NetworkApp *)data;
    // One dialog at a time; the next question waits for this answer.
    if (app->asking || app->questions.empty()) return;
    app->asking = true;
    std::string q = app->questions.front();
    app->questions.pop_front();
    int yes = dialog_ask(latin1_to_utf8(q).c_str()) == 1;
    app->asking = false;
    app->conn.send_word(yes ? ANSWER_YES : ANSWER_NO);
    if (!app->questions.empty()) Fl::add_timeout(0.2, ask_question, app);
}

void NetworkApp::refresh_next(void *data) {
    NetworkApp *app = (NetworkApp *)data;
    if (app->refresh_queue_.empty()) return;
    std::string entry = app->refresh_queue_.front();
    app->refresh_queue_.pop_front();
    // argv needs writable strings, so the entry is copied; anything past 1023 bytes is cut off.
    char path[1024];
    snprintf(path, sizeof path, "%s", entry.c_str());
    char refresh[] = "--refresh";
    char *argv[] = {path, refresh, nullptr};
    // Hands over to a running instance only; never starts a program, and
    // leaves one that takes no command lines as it is (rerun says so).
    rerun(argv);
    if (!app->refresh_queue_.empty()) Fl::add_timeout(1.0, refresh_next, app);
}
