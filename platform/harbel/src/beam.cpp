// beam.cpp - beam registrations, the beam menu entries and the temporary-file
// transport between a handler and the sender.
#include "harbel/beam.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <orglib/fl_text.h>
#include <orglib/msg.h>
#include <string>
#include <vector>

namespace {

// Keeps a list of beam handlers and, on a request, picks one, lets it write into a temporary file
// and hands that file to the single installed sender. Requests arrive from a menu entry through
// entry_cb or straight through beam_request, and choose() finds the handler for both.
// Registrations and menu entries hold widget pointers that FLTK zeroes, so purge() runs before the
// lists are used and the objects stay at fixed heap addresses.
struct Registration {
    beam_callback callback;
    void *data;
    std::string name;
    bool owned;
    Fl_Widget *owner; // watched: FLTK zeroes it when the owner is deleted
};

// The entry is also the user data of the menu item's callback, so it must stay allocated as long
// as the menu lives; only purge() deletes it.
struct MenuEntry {
    Fl_Widget *menu; // watched likewise
    std::string action;
};

// Never freed: FLTK writes into the watched pointers when a widget dies,
// which may happen during exit after static destructors have run.
std::vector<Registration *> *regs = new std::vector<Registration *>;
std::vector<MenuEntry *> *entries = new std::vector<MenuEntry *>;
std::string *default_name = new std::string("unknown");
beam_sender sender_fn = nullptr;
void *sender_data = nullptr;

// Releases the watched pointer before the delete, or FLTK would later write a zero into freed
// memory. The caller takes r out of regs first.
void drop(Registration *r) {
    if (r->owned) Fl::release_widget_pointer(r->owner);
    delete r;
}

// A zeroed owner means a dead registration only when owned is set; one made without an owner is
// null from the start and stays. The index advances only when nothing was erased, because erase
// moves the next element into place i.
void purge() {
    for (size_t i = 0; i < regs->size();) {
        Registration *r = (*regs)[i];
        if (r->owned && !r->owner) {
            regs->erase(regs->begin() + i);
            drop(r);
        } else {
            i++;
        }
    }
    for (size_t i = 0; i < entries->size();) {
        MenuEntry *e = (*entries)[i];
        if (!e->menu) {
            entries->erase(entries->begin() + i);
            Fl::release_widget_pointer(e->menu);
            delete e;
        } else {
            i++;
        }
    }
}

// Newest first, it tries the handlers owned by the widget's top-level window, then those without
// an owner, and at last takes the newest of all. If window A registers and then window B, a widget
// in A gets A's handler, while a null widget gets B's.
Registration *choose(Fl_Widget *widget) {
    purge();
    if (regs->empty()) return nullptr;
    if (widget) {
        Fl_Window *top = widget->as_window() ? widget->as_window() : widget->window();
        if (top) top = top->top_window();
        for (auto it = regs->rbegin(); it != regs->rend(); ++it)
            if (top && (*it)->owned && (*it)->owner == top) return *it;
        for (auto it = regs->rbegin(); it != regs->rend(); ++it)
            if (!(*it)->owned) return *it;
    }
    return regs->back();
}

void entry_cb(Fl_Widget *w, void *p) {
    MenuEntry *e = static_cast<MenuEntry *>(p);
    std::string action = e->action; // the handler may delete the menu
    beam_request(w, action.c_str());
}

// With TMPDIR unset, "memo.tar.gz" gives /tmp/harbel-beam-XXXXXX.tar.gz and a suffix of 7.
std::string temp_template(const std::string &name, size_t *suffix) {
    const char *dir = getenv("TMPDIR");
    std::string t = dir && *dir ? dir : "/tmp";
    t += "/harbel-beam-XXXXXX";
    // the sender tells file types by the text after the first '.'
    size_t dot = name.find('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    // a name's whole tail after its first '.' is kept (".tar.gz"); one
    // longer than 32 is no file type, and would make the path long
    if (ext.find('/') != std::string::npos || ext.size() > 32) ext.clear();
    t += ext;
    *suffix = ext.size();
    return t;
}

// Drops the registration of (callback, data); false when there is none.
bool remove_registration(beam_callback callback, void *data) {
    for (size_t i = 0; i < regs->size(); i++) {
        Registration *r = (*regs)[i];
        if (r->callback == callback && r->data == data) {
            regs->erase(regs->begin() + i);
            drop(r);
            return true;
        }
    }
    return false;
}

} // namespace

void beam_set_default_name(const char *name) {
    *default_name = name && *name ? name : "unknown";
}

// Registering the same callback and data again replaces the old entry and makes it the newest. The
// default name is copied now, so changing it later leaves this registration as it is.
int beam_register_owned(beam_callback callback, void *data, Fl_Widget *owner) {
    if (!callback) return -1;
    purge();
    remove_registration(callback, data);
    Registration *r = new Registration{callback, data, *default_name, owner != nullptr, owner};
    if (r->owned) Fl::watch_widget_pointer(r->owner);
    regs->push_back(r);
    return 0;
}

int beam_register(beam_callback callback, void *data) {
    return beam_register_owned(callback, data, Fl::first_window());
}

int beam_unregister(beam_callback callback, void *data) {
    purge();
    return remove_registration(callback, data) ? 0 : -1;
}

// "Beam Memo" with the word "Beam" gives "Memo"; "Beamer" stays whole because no space follows the
// word, and so does a label with nothing after it. The caller frees the result with free().
char *beam_action_of(const char *label, const char *word) {
    if (!label) return nullptr;
    const char *a = label;
    size_t n = word ? strlen(word) : 0;
    if (n && strncmp(label, word, n) == 0 && label[n] == ' ') {
        a = label + n;
        while (*a == ' ') a++;
        if (!*a) a = label;
    }
    return strdup(a);
}

int beam_menu_add(Fl_Menu_ *menu, const char *label, const char *word) {
    if (!menu || !label) return -1;
    char *action = beam_action_of(label, word);
    if (!action) return -1;
    int idx = beam_menu_add_action(menu, label, action);
    free(action);
    return idx;
}

int beam_menu_add_action(Fl_Menu_ *menu, const char *label, const char *action) {
    if (!menu || !label || !action) return -1;
    purge();
    MenuEntry *e = new MenuEntry{menu, action};
    int idx = menu->add(menu_label_escape(label).c_str(), 0, entry_cb, e);
    Fl::watch_widget_pointer(e->menu);
    entries->push_back(e);
    return idx;
}

void beam_set_sender(beam_sender send, void *data) {
    sender_fn = send;
    sender_data = data;
}

// Returns 0 when sent, 1 when there is no handler or it wrote nothing, and -1 on failure. The file
// is unlinked as soon as the sender returns, so the sender must have finished with it by then.
int beam_request(Fl_Widget *widget, const char *action) {
    Registration *r = choose(widget);
    if (!r) return 1;
    // the handler may register or withdraw: keep what is needed
    beam_callback cb = r->callback;
    void *data = r->data;
    std::string name = r->name;

    size_t suffix = 0;
    std::string path = temp_template(name, &suffix);
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    // mkstemps writes the final name over the X's, hence the writable copy; suffix tells it how
    // many trailing characters to leave alone.
    int fd = mkstemps(buf.data(), (int)suffix);
    if (fd < 0) {
        msg_perror("beam temporary file %s", path.c_str());
        return -1;
    }
    path = buf.data();
    FILE *out = fdopen(fd, "w");
    if (!out) {
        msg_perror("beam fdopen %s", path.c_str());
        close(fd);
        unlink(path.c_str());
        return -1;
    }
    cb(widget, action ? action : "", out, data);
    // Flushing must come before fstat, or a short beam still in the buffer would look empty.
    bool bad = fflush(out) != 0 || ferror(out);
    struct stat st;
    bool empty = fstat(fd, &st) == 0 && st.st_size == 0;
    if (fclose(out) != 0) bad = true;
    // Errors are tested before emptiness, so a failed write that left no bytes gives -1 and not 1.
    if (bad) {
        msg_error("beam writing %s: failed", path.c_str());
        unlink(path.c_str());
        return -1;
    }
    if (empty) {
        unlink(path.c_str());
        return 1;
    }
    if (!sender_fn) {
        msg_error("no beam sender for %s", path.c_str());
        unlink(path.c_str());
        return -1;
    }
    int rc = sender_fn(path.c_str(), name.c_str(), sender_data);
    unlink(path.c_str());
    return rc == 0 ? 0 : -1;
}
