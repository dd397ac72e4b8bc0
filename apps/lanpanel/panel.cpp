// panel.cpp - layout and wiring of the panel window; what the buttons do lives in
// settings, sysfiles and netops.
#include "panel.h"

#include <cstdlib>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Clock.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>

#include "about.h"
#include "netops.h"
#include "sysfiles.h"

namespace {

// The widgets the operations update.
struct PanelWidgets {
    Fl_Window *win;
    Fl_Output *state;
    Fl_Multiline_Output *ping;
    Fl_Output *hwaddr;
    Fl_Multiline_Output *flags;
    Fl_Output *mtu;
    Fl_Multiline_Output *rx;
    Fl_Multiline_Output *tx;
    Fl_Multiline_Output *server_time;
    Fl_Multiline_Output *local_time;
    Fl_Button *about;
    IfStatus status; // what the Status page shows, kept between updates
};
// Filled in while the window is built; the button callbacks reach their outputs through it, so
// they may run only after that.
PanelWidgets W;

// An input and the record field it feeds.
struct InputField {
    size_t offset;
    // Bytes of the record field including the final NUL, so the text may have one character less.
    size_t size;
};
// These descriptors are passed to FLTK by address as callback data, so they must outlive the
// inputs; each size must match its field in LanSettings.
const InputField F_IP = {offsetof(LanSettings, ip), LAN_SHORT};
const InputField F_MASK = {offsetof(LanSettings, netmask), LAN_SHORT};
const InputField F_GATE = {offsetof(LanSettings, gateway), LAN_SHORT};
const InputField F_DNS1 = {offsetof(LanSettings, dns1), LAN_SHORT};
const InputField F_DNS2 = {offsetof(LanSettings, dns2), LAN_SHORT};
const InputField F_DNS3 = {offsetof(LanSettings, dns3), LAN_SHORT};
const InputField F_PING = {offsetof(LanSettings, ping_host), LAN_LONG};
const InputField F_TIME = {offsetof(LanSettings, time_server), LAN_LONG};

// Works for widgets inside the window, whose user data build_panel sets to the record; window() on
// the top-level window itself gives null.
LanSettings *record_of(Fl_Widget *w) {
    return static_cast<LanSettings *>(w->window()->user_data());
}

char *field_in(LanSettings *rec, const InputField *f) {
    return reinterpret_cast<char *>(rec) + f->offset;
}

// Text that breaks the rule stays in the input but not in the record.
void input_cb(Fl_Widget *w, void *data) {
    const InputField *f = static_cast<const InputField *>(data);
    lan_set_field(field_in(record_of(w), f), f->size, static_cast<Fl_Input *>(w)->value());
}

Fl_Input *make_input(int x, int y, int w, int h, const char *label, LanSettings *rec,
                     const InputField *f) {
    Fl_Input *in = new Fl_Input(x, y, w, h, label);
    in->labelsize(10);
    in->textsize(10);
    // Firing on each change keeps the record current before a button is pressed.
    in->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
    in->callback(input_cb, const_cast<InputField *>(f));
    // Copies the record's text as it is now, so a field loaded later must be set again, as
    // build_ipconf does for the address.
    in->value(field_in(rec, f));
    return in;
}

// Like the other makers here, relies on FLTK adding a new widget to the group currently open.
Fl_Button *make_round(int x, int y, int w, int h, const char *label, Fl_Callback *cb) {
    Fl_Button *b = new Fl_Button(x, y, w, h, label);
    b->box(FL_ROUND_UP_BOX);
    b->down_box(FL_ROUND_DOWN_BOX);
    b->labelsize(10);
    b->callback(cb);
    return b;
}

template <class Out> Out *make_gray(int x, int y, int w, int h, const char *label = nullptr) {
    Out *o = new Out(x, y, w, h, label);
    o->box(FL_FLAT_BOX);
    o->color(49);
    o->labelsize(8);
    o->textsize(8);
    return o;
}

// The Fl_Group constructor leaves the page open, so widgets made next become its children until
// the caller calls end().
Fl_Group *make_page(int x, int y, int w, int h, const char *label) {
    Fl_Group *g = new Fl_Group(x, y, w, h, label);
    g->labelsize(8);
    return g;
}

void caption_group(int x, int y, int w, int h, const char *label) {
    Fl_Group *g = new Fl_Group(x, y, w, h, label);
    g->labelfont(FL_HELVETICA_BOLD);
    g->labelsize(10);
    g->end();
}

// A script that could not be written or failed shows its failure, not a
// link state that the failure did not change.
void up_down(Fl_Widget *w, int down) {
    LanSettings *rec = record_of(w);
    if (write_ethnet_script(rec, down) < 0) {
        W.state->value(rec->state);
        return;
    }
    // Blocks the whole window for a second, so ifconfig is asked about eth0 a second after the
    // script ran rather than immediately.
    sleep(1);
    W.state->value(query_link_state(rec));
}

void up_cb(Fl_Widget *w, void *) {
    up_down(w, 0);
}
void down_cb(Fl_Widget *w, void *) {
    up_down(w, 1);
}
void apply_cb(Fl_Widget *w, void *) {
    write_resolv_conf(record_of(w));
}
void ping_cb(Fl_Widget *w, void *) {
    // The temporary string lives until value() has copied its text.
    W.ping->value(run_ping(record_of(w)).c_str());
}

// Runs ifconfig and copies all five texts to the page. Since W.status outlives the call, a field
// that parse_status leaves alone shows its previous value again.
void update_cb(Fl_Widget *w, void *) {
    query_status(record_of(w), &W.status);
    W.hwaddr->value(W.status.hwaddr.c_str());
    W.flags->value(W.status.flags.c_str());
    W.mtu->value(W.status.mtu.c_str());
    W.rx->value(W.status.rx.c_str());
    W.tx->value(W.status.tx.c_str());
}

// Both outputs are rewritten on each call; when the marker line is missing, the whole output goes
// to the server's box and the local one is cleared.
void time_op(Fl_Widget *w, int set) {
    std::string server, local;
    run_rdate(record_of(w), set, &server, &local);
    W.server_time->value(server.c_str());
    W.local_time->value(local.c_str());
}

void get_time_cb(Fl_Widget *w, void *) {
    time_op(w, 0);
}
void set_time_cb(Fl_Widget *w, void *) {
    time_op(w, 1);
}
void exit_cb(Fl_Widget *, void *) {
    exit(0);
}
void about_cb(Fl_Widget *w, void *) {
    cycle_about(record_of(w));
}

// Must run before the other page builders, because it loads the settings their inputs show.
void build_ipconf(LanSettings *rec) {
    Fl_Group *page = make_page(0, 20, 160, 160, "IPConf");
    // The settings are read between the first input and the others, so the
    // first gets its value once they are there.
    Fl_Input *ip = make_input(60, 72, 100, 20, "IP Address:", rec, &F_IP);
    load_settings(rec);
    ip->value(rec->ip);
    make_input(60, 99, 100, 20, "Netmask:", rec, &F_MASK);
    make_input(60, 125, 100, 20, "(Gateway):", rec, &F_GATE);
    make_round(20, 152, 60, 20, "Up(date)", up_cb);
    {
        // A nested group: W.state joins it, and g->end() makes the page current again, so the Down
        // button belongs to the page.
        Fl_Group *g = new Fl_Group(0, 37, 160, 33, "Trailnet (eth0) Setup ");
        g->labelfont(FL_HELVETICA_BOLD);
        g->labelsize(10);
        W.state = new Fl_Output(60, 44, 80, 20, "Interface:");
        W.state->box(FL_FLAT_BOX);
        W.state->color(49);
        W.state->labelsize(10);
        W.state->textfont(FL_HELVETICA_BOLD);
        W.state->textsize(10);
        // Runs ifconfig during construction, so the window can't appear before that command ends.
        W.state->value(query_link_state(rec));
        g->end();
    }
    make_round(93, 152, 60, 20, "Down", down_cb);
    page->end();
    // The parent is the Fl_Tabs opened by build_panel, so this page must be created while that is
    // still open.
    page->parent()->resizable(page);
}

void build_dns(LanSettings *rec) {
    Fl_Group *page = make_page(0, 20, 160, 160, "DNS");
    // Fl_Tabs shows one page at a time; IPConf stays visible and the later pages start hidden.
    page->hide();
    make_round(53, 151, 60, 20, "Apply", apply_cb);
    make_input(60, 60, 100, 20, "DNS 1:", rec, &F_DNS1);
    make_input(60, 90, 100, 20, "(DNS 2):", rec, &F_DNS2);
    make_input(60, 120, 100, 20, "(DNS 3):", rec, &F_DNS3);
    caption_group(0, 40, 160, 30, "Nameserver (DNS) Setup ");
    page->callback(apply_cb); // the tabs never call it
    page->end();
}

void build_ping(LanSettings *rec) {
    Fl_Group *page = make_page(0, 20, 170, 160, "Ping");
    page->hide();
    make_round(133, 24, 35, 20, "Ping", ping_cb);
    make_input(30, 24, 100, 20, "Host:", rec, &F_PING);
    W.ping = new Fl_Multiline_Output(0, 47, 170, 133);
    W.ping->textsize(8);
    page->end();
}

void build_status() {
    Fl_Group *page = make_page(1, 20, 170, 160, "Status");
    page->hide();
    W.hwaddr = make_gray<Fl_Output>(41, 27, 114, 20, "HWaddr:");
    W.flags = make_gray<Fl_Multiline_Output>(41, 52, 119, 28, "Status:");
    W.mtu = make_gray<Fl_Output>(41, 76, 109, 20, "MTU:");
    make_round(59, 153, 50, 20, "Update", update_cb);
    W.rx = make_gray<Fl_Multiline_Output>(6, 99, 156, 21);
    W.tx = make_gray<Fl_Multiline_Output>(7, 127, 156, 20);
    page->end();
}

Fl_Multiline_Output *make_time_output(int x, int y, int w, int h, const char *label) {
    Fl_Multiline_Output *o = new Fl_Multiline_Output(x, y, w, h, label);
    o->box(FL_EMBOSSED_BOX);
    o->labelsize(8);
    o->textsize(8);
    // Labels go below the box: the server box ends at 30 + 30 = 60 and the local one starts at 71,
    // leaving 11 pixels for the text.
    o->align(FL_ALIGN_BOTTOM_LEFT);
    return o;
}

void build_ntime(LanSettings *rec) {
    Fl_Group *page = make_page(0, 20, 170, 160, "NTime");
    page->hide();
    make_round(12, 151, 68, 18, "Get Time/D", get_time_cb);
    Fl_Clock *clock = new Fl_Clock(10, 30, 60, 60, "Pelquin Clock");
    clock->box(FL_OVAL_BOX);
    clock->labelsize(8);
    clock->color(45);
    clock->selection_color(0);
    clock->align(FL_ALIGN_BOTTOM);
    make_input(50, 118, 110, 20, "TServer:", rec, &F_TIME);
    W.server_time = make_time_output(75, 30, 90, 30, "Time Server Time/Date");
    W.local_time = make_time_output(75, 71, 90, 29, "Pelquin Time/Date");
    make_round(94, 151, 66, 18, "Set Time/D", set_time_cb);
    page->end();
}

} // namespace

Fl_Window *build_panel(LanSettings *rec) {
    Fl_Window *win = W.win = new Fl_Window(171, 202);
    win->user_data(rec);
    // No title: the server's name of the window, which the session's
    // window list shows, is then its class.
    win->xclass("lanpanel");
    Fl_Tabs *tabs = new Fl_Tabs(-1, 0, 172, 180);
    tabs->selection_color(15);
    // the selected tab's label is drawn in the tabs' own label colour, on
    // the selection colour: one that reads there, as a selected row does
    tabs->labelcolor(fl_contrast(FL_FOREGROUND_COLOR, tabs->selection_color()));
    build_ipconf(rec);
    build_dns(rec);
    build_ping(rec);
    build_status();
    build_ntime(rec);
    tabs->end();
    win->resizable(tabs);

    Fl_Button *exit_button = new Fl_Button(0, 180, 60, 20, "Exit");
    exit_button->labelsize(10);
    exit_button->callback(exit_cb);
    Fl_Box *caption = new Fl_Box(60, 181, 110, 8, "Ethernet Config");
    caption->labelsize(8);
    W.about = new Fl_Button(60, 190, 110, 10, ABOUT_START_LABEL);
    W.about->box(FL_FLAT_BOX);
    W.about->labelsize(8);
    W.about->callback(about_cb);
    win->end();
    rec->about = 0;
    return win;
}

void cycle_about(LanSettings *rec) {
    // label() stores the pointer without copying, so the text must be static, as about_next's is.
    W.about->label(about_next(&rec->about));
}
