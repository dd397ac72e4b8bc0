/* menu_label.cpp - labels that show user names literally. */
#include "menu_label.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace {

// Draws and measures labels with FLTK's symbol handling switched off by the final 0, so '@' stays
// plain text and both agree on the size. The two string functions are inverses for menu labels:
// "R&D" becomes "R&&D" and back.
void plain_draw(const Fl_Label *o, int X, int Y, int W, int H, Fl_Align align) {
    fl_font(o->font, o->size);
    fl_color((Fl_Color)o->color);
    fl_draw(o->value, X, Y, W, H, align, o->image, 0);
}

void plain_measure(const Fl_Label *o, int &W, int &H) {
    fl_font(o->font, o->size);
    fl_measure(o->value, W, H, 0);
}

} // namespace

void plain_label_register(void) {
    Fl::set_labeltype(PLAIN_LABEL, plain_draw, plain_measure);
}

std::string menu_label_escape(const char *name) {
    std::string out;
    for (const char *p = name; *p; p++) {
        if (*p == '&') out += '&';
        out += *p;
    }
    return out;
}

std::string menu_label_unescape(const char *label) {
    std::string out;
    for (const char *p = label; *p; p++) {
        // Skips the first of a pair; a lone '&' is kept.
        if (*p == '&' && p[1] == '&') p++;
        out += *p;
    }
    return out;
}
