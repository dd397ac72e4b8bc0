// listeners.h - harbel change-listener registry: (function, widget, data) triples that
// a program calls after its data changed, so that every open window can
// reload.
#pragma once

#include <cstdint>
#include <vector>

// The toolkit's widget class; the registry only passes the pointer on.
class Fl_Widget;

// The toolkit's callback form, so a widget callback can be registered as is.
typedef void (*ListenerFunction)(Fl_Widget *widget, void *data);

struct ListenerRegistry {
    struct Entry {
        ListenerFunction function;
        Fl_Widget *widget;
        void *data;
        uint64_t serial; // tells a triple added again from the one removed
    };
    std::vector<Entry> entries;
    uint64_t next_serial = 1;
};

// Adds the triple; adding the same triple twice registers it twice. Returns
// 0, or -1 when function is NULL.
int listeners_add(ListenerRegistry &registry, ListenerFunction function, Fl_Widget *widget,
                  void *data);

// Removes one registration of the triple (the oldest). Returns 0, or -1 when
// the triple is not registered.
int listeners_remove(ListenerRegistry &registry, ListenerFunction function, Fl_Widget *widget,
                     void *data);

// Calls function(widget, data) of every registered triple, synchronously, in
// the order they were added. A listener may add or remove triples (its own
// included) and may notify again: a triple removed before its turn is not
// called, and a triple added during the notification is first called by the
// next one. The registry itself must outlive the call.
void listeners_notify(ListenerRegistry &registry);
