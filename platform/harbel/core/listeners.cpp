// listeners.cpp - change-listener registry.
#include "harbel/listeners.h"

int listeners_add(ListenerRegistry &registry, ListenerFunction function, Fl_Widget *widget,
                  void *data) {
    if (!function) return -1;
    registry.entries.push_back({function, widget, data, registry.next_serial++});
    return 0;
}

int listeners_remove(ListenerRegistry &registry, ListenerFunction function, Fl_Widget *widget,
                     void *data) {
    for (auto it = registry.entries.begin(); it != registry.entries.end(); ++it) {
        if (it->function == function && it->widget == widget && it->data == data) {
            registry.entries.erase(it);
            return 0;
        }
    }
    return -1;
}

void listeners_notify(ListenerRegistry &registry) {
    // Listeners change the registry under us (a dialog that closes removes
    // itself, one that opens adds itself), so walk a list of serials taken
    // now and look each one up again before calling it.
    std::vector<uint64_t> due;
    due.reserve(registry.entries.size());
    for (const auto &e : registry.entries) due.push_back(e.serial);
    for (uint64_t serial : due) {
        for (const auto &e : registry.entries) {
            if (e.serial == serial) {
                ListenerFunction f = e.function;
                Fl_Widget *w = e.widget;
                void *d = e.data;
                f(w, d); // e may be gone once f returns
                break;
            }
        }
    }
}
