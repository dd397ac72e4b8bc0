// fl_dialog.cpp - the device's question, message, alert and input dialogs.
#include <orglib/fl_dialog.h>
#include <orglib/fl_text.h>
#include <orglib/device.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>

namespace {

const int TEXT_SIZE = 10; // the programs' text size
const int MARGIN = 4;     // around and between the parts
const int BUTTON_H = 20;  // a stylus target
const int BUTTON_W = 48;  // wider only for a longer label
const int INPUT_H = 20;

// The answer of the running dialog; the window's user data.
struct Answer {
    int button = -1;
};

void cb_button(Fl_Widget *w, long which) {
    static_cast<Answer *>(w->window()->user_data())->button = static_cast<int>(which);
}

// Escape and the window's close.
void cb_close(Fl_Widget *w, void *) {
    static_cast<Answer *>(w->user_data())->button = 0;
}

// The width of s in the current font.
double width_of(const std::string &s) {
    return fl_width(s.c_str(), static_cast<int>(s.size()));
}

void wrap_paragraph(const std::string &para, int width, std::string *out) {
    std::string line;
    bool first = true;
    size_t at = 0;
    for (;;) {
        size_t blank = para.find(' ', at);
        std::string word = para.substr(at, blank == std::string::npos ? blank : blank - at);
        std::string joined = first ? word : line + " " + word;
        if (width_of(joined) <= width) {
            line = joined;
        } else {
            if (!first) *out += line + "\n";
            line.clear();
            // a word wider than a line is broken between characters
            size_t i = 0;
            while (i < word.size()) {
                int n = fl_utf8len(word[i]);
                if (n < 1) n = 1;
                std::string next = line + word.substr(i, n);
                if (!line.empty() && width_of(next) > width) {
                    *out += line + "\n";
                    line = word.substr(i, n);
                } else {
                    line = next;
                }
                i += n;
            }
        }
        first = false;
        if (blank == std::string::npos) break;
        at = blank + 1;
    }
    *out += line;
}

struct Layout {
    const char *text;
    const char *buttons[3]; // button 0 rightmost; NULL ends the row
    int default_button;
    bool input, secret;
    const char *value;
};

// Builds, runs and deletes one dialog. Gives the button pressed; *typed
// gets the input's text.
int run_dialog(const Layout &l, std::string *typed) {
    const int w = DEVICE_SCREEN_W;
    const int inner = w - 2 * MARGIN;
    fl_open_display();
    fl_font(FL_HELVETICA, TEXT_SIZE);
    int line_h = fl_height();
    int below = MARGIN + BUTTON_H + MARGIN + (l.input ? INPUT_H + MARGIN : 0);
    int max_lines = std::max(1, (DEVICE_WORK_H - MARGIN - below) / line_h);

    std::string text = dialog_wrap(l.text ? l.text : "", TEXT_SIZE, inner);
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (lines > max_lines) {
        // what is more than the work area holds is cut: the buttons stay
        size_t end = 0;
        for (int i = 0; i < max_lines; i++) end = text.find('\n', end) + 1;
        text.erase(end - 1);
        lines = max_lines;
    }
    int text_h = lines * line_h;
    int h = MARGIN + text_h + below;

    Answer answer;
    Fl_Window *win = new Fl_Window(0, (DEVICE_WORK_H - h) / 2, w, h);
    win->user_data(&answer);
    win->callback(cb_close, &answer);

    Fl_Box *box = new Fl_Box(MARGIN, MARGIN, inner, text_h);
    box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    box->labelfont(FL_HELVETICA);
    box->labelsize(TEXT_SIZE);
    box->labeltype(plain_label());
    box->copy_label(text.c_str());

    Fl_Input *input = nullptr;
    if (l.input) {
        int y = MARGIN + text_h + MARGIN;
        input = l.secret ? new Fl_Secret_Input(MARGIN, y, inner, INPUT_H)
                         : new Fl_Input(MARGIN, y, inner, INPUT_H);
        input->textsize(TEXT_SIZE);
        if (l.value) input->value(l.value);
        input->position(input->size(), 0);
    }

    int count = 0;
    while (count < 3 && l.buttons[count]) count++;
    int widest = (inner - (count - 1) * MARGIN) / std::max(count, 1);
    int x = w - MARGIN, y = h - MARGIN - BUTTON_H;
    for (int i = 0; i < count; i++) {
        // the default button also draws its return arrow, in a square as
        // high as the button, beside the label
        int arrow = i == l.default_button ? BUTTON_H : 0;
        int bw = static_cast<int>(width_of(l.buttons[i])) + 12 + arrow;
        bw = std::min(std::max(bw, BUTTON_W), widest);
        x -= bw;
        Fl_Button *b = i == l.default_button ? new Fl_Return_Button(x, y, bw, BUTTON_H)
                                             : new Fl_Button(x, y, bw, BUTTON_H);
        b->labelsize(TEXT_SIZE);
        b->copy_label(l.buttons[i]);
        b->callback(cb_button, static_cast<long>(i));
        if (i == 0 && l.default_button != 0) b->shortcut(FL_Escape);
        x -= MARGIN;
    }
    win->end();
    // without a border the toolkit leaves the place alone (it would move a
    // bordered window down to make room for a title bar)
    win->border(0);
    win->set_modal();
    win->show();
    if (input) input->take_focus();

    while (answer.button < 0 && win->shown()) Fl::wait();
    if (answer.button < 0) answer.button = 0;
    if (typed && input) *typed = input->value();
    win->hide();
    delete win;
    Fl::check();
    return answer.button;
}

std::string typed_text;

const char *input_dialog(const char *prompt, const char *value, bool secret) {
    Layout l = {prompt, {"Cancel", "OK", nullptr}, 1, true, secret, value};
    if (run_dialog(l, &typed_text) != 1) return nullptr;
    return typed_text.c_str();
}

} // namespace

std::string dialog_wrap(const char *text, int size, int width) {
    fl_open_display();
    fl_font(FL_HELVETICA, size);
    std::string all = text, out;
    size_t at = 0;
    for (;;) {
        size_t nl = all.find('\n', at);
        wrap_paragraph(all.substr(at, nl == std::string::npos ? nl : nl - at), width, &out);
        if (nl == std::string::npos) break;
        out += '\n';
        at = nl + 1;
    }
    return out;
}

int dialog_choice(const char *text, const char *b0, const char *b1, const char *b2) {
    Layout l = {text, {b0, b1, b1 ? b2 : nullptr}, b1 ? 1 : 0, false, false, nullptr};
    return run_dialog(l, nullptr);
}

int dialog_ask(const char *text) {
    return dialog_choice(text, "No", "Yes", nullptr);
}

void dialog_message(const char *text) {
    dialog_choice(text, "Close", nullptr, nullptr);
}

void dialog_alert(const char *text) {
    dialog_choice(text, "Close", nullptr, nullptr);
}

const char *dialog_input(const char *prompt, const char *value) {
    return input_dialog(prompt, value, false);
}

const char *dialog_password(const char *prompt, const char *value) {
    return input_dialog(prompt, value, true);
}
