// fl_text.cpp - redraw waits and text for display.
#include <orglib/fl_text.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

// Waits for pending redraws and prepares text for FLTK. The conversions and escapes build a new
// string byte by byte, and each unescape undoes its own escape. Escaping leaves the character set
// alone, so Latin-1 text with bytes from 0x80 up also needs latin1_to_utf8 before it is drawn.
void wait_redrawn(Fl_Window *window) {
    while (window && window->shown() && window->visible() && window->damage()) {
        if (Fl::check() == 0) break; // no window shown any more
    }
}

std::string latin1_to_utf8(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += (char)c;
        } else {
            // The top two bits go in the lead byte, the low six in the next: 0xE9 gives 0xC3 0xA9.
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8_to_latin1(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = text[i];
        // Length 0 marks bytes that cannot start a sequence: 0x80 to 0xC1 and 0xF5 upward.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 ? 2 : 0;
        if (c < 0x80 || len == 0 || i + len > n) {
            out += (char)c;
            i++;
            continue;
        }
        // Strips the length bits from the lead byte: for length 2 the mask is 0x1F, so 0xC3 leaves
        // 3, and 0xA9 then makes 0xE9.
        unsigned long cp = c & (0x7F >> len);
        bool valid = true;
        for (int k = 1; k < len; k++) {
            unsigned char d = text[i + k];
            if ((d & 0xC0) != 0x80) valid = false;
            cp = cp << 6 | (d & 0x3F);
        }
        if (!valid) {
            out += (char)c;
            // Steps over the lead byte alone, so the bytes after it are examined afresh and
            // "\xc3(" keeps its bracket.
            i++;
            continue;
        }
        out += cp <= 0xFF ? (char)cp : '?';
        i += len;
    }
    return out;
}

std::string browser_line(const std::string &text) {
    return "@." + latin1_to_utf8(text);
}

std::string menu_label_escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += '&'; // "&&" is a literal '&', not a shortcut mark
        else if (c == '/' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string menu_label_unescape(const std::string &label) {
    std::string out;
    for (size_t i = 0; i < label.size(); i++) {
        // At the last character label[i + 1] reads the string's terminating null, which is
        // allowed; the size test then keeps a lone trailing backslash.
        if ((label[i] == '\\' || (label[i] == '&' && label[i + 1] == '&')) && i + 1 < label.size())
            i++;
        out += label[i];
    }
    return out;
}

std::string item_label_escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

std::string item_label_unescape(const std::string &label) {
    std::string out;
    for (size_t i = 0; i < label.size(); i++) {
        // Pairs are consumed from the left, so "&&&&" becomes "&&", while a single '&' stays.
        if (label[i] == '&' && i + 1 < label.size() && label[i + 1] == '&') i++;
        out += label[i];
    }
    return out;
}

// The last argument of fl_draw() and fl_measure() is 0: no '@' symbols.
static void plain_draw(const Fl_Label *o, int x, int y, int w, int h, Fl_Align align) {
    fl_font(o->font, o->size);
    fl_color((Fl_Color)o->color);
    fl_draw(o->value, x, y, w, h, align, o->image, 0);
}

static void plain_measure(const Fl_Label *o, int &w, int &h) {
    // fl_measure uses the current font, so it must be set first.
    fl_font(o->font, o->size);
    fl_measure(o->value, w, h, 0);
}

Fl_Labeltype plain_label() {
    static bool set = false;
    if (!set) {
        Fl::set_labeltype(FL_FREE_LABELTYPE, plain_draw, plain_measure);
        set = true;
    }
    return FL_FREE_LABELTYPE;
}
