// calendar.cpp - the month calendar: one widget that draws and hit-tests its own grid,
// so it needs no child widgets and scales to any size.
#include "zivu/calendar.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <stdio.h>
#include <string.h>
#include <time.h>

// Draws a month grid and turns pushes, releases and keys into changes of one held date. The month
// on show is a separate copy that update() takes from date_, so a date changed through date() or
// set() stays unseen until update() runs. Positions are worked out from the widget's current size
// at each call, with nothing cached. A push on an arrow acts at once, while a push on a day only
// notes its cell and leaves the decision to the release. Changes made by the user go through
// move_to().
Zivu_Calendar::Zivu_Calendar(int x, int y, int w, int h, const char *label)
    : Fl_Widget(x, y, w, h, label) {
    box(FL_FLAT_BOX);
    color(FL_WHITE);
    selection_color(FL_SELECTION_COLOR);
    labelsize(10);
    align(FL_ALIGN_TOP);
    shown_year_ = date_.year();
    shown_month_ = date_.month();
}

void Zivu_Calendar::update() {
    shown_year_ = date_.year();
    shown_month_ = date_.month();
    redraw();
}

// The month title and the day names take 20 and 14 pixels, room for their
// 10-pixel text with a margin; a calendar shorter than 120 shares its
// height out instead, so the day rows keep more than half of it.
int Zivu_Calendar::header_h() const {
    return h() >= 120 ? 20 : h() / 6;
}
int Zivu_Calendar::names_h() const {
    return h() >= 120 ? 14 : h() / 8;
}

// Multiplying before dividing spreads the leftover pixels over the columns and puts column 7
// exactly on the right edge: a width of 160 gives edges at 0, 22, 45, 68, 91, 114, 137 and 160.
static int col_x(int x, int w, int col) {
    return x + col * w / 7;
}

int Zivu_Calendar::day_rect(int day, int &X, int &Y, int &W, int &H) const {
    int cell = month_cell_of_day(shown_year_, shown_month_, day);
    if (cell < 0) return -1;
    int top = y() + header_h() + names_h();
    int gh = h() - header_h() - names_h();
    int row = cell / 7, col = cell % 7;
    X = col_x(x(), w(), col);
    W = col_x(x(), w(), col + 1) - X;
    // A row ends where the next begins, so rounding leaves no gaps: 170 pixels give edges at 0,
    // 28, 56, 85, 113, 141 and 170.
    Y = top + row * gh / MONTH_ROWS;
    H = top + (row + 1) * gh / MONTH_ROWS - Y;
    return 0;
}

// At width 160 the arrows start at 0, 16, 128 and 144, which leaves 32 to 128 for the title.
int Zivu_Calendar::arrow_rect(int which, int &X, int &Y, int &W, int &H) const {
    // four arrows of 16 pixels, narrower when the calendar is (a tenth of
    // its width each at most), so the title keeps the middle
    int aw = w() / 10 < 16 ? w() / 10 : 16;
    switch (which) {
    case -2: X = x(); break;
    case -1: X = x() + aw; break;
    case 1: X = x() + w() - 2 * aw; break;
    case 2: X = x() + w() - aw; break;
    default: return -1;
    }
    Y = y();
    W = aw;
    H = header_h();
    return 0;
}

int Zivu_Calendar::arrow_at(int ex, int ey) const {
    static const int which[] = {-2, -1, 1, 2};
    for (int a : which) {
        int X, Y, W, H;
        arrow_rect(a, X, Y, W, H);
        // Right and bottom edges are excluded, so a pixel between two neighbouring arrows belongs
        // to one of them.
        if (ex >= X && ex < X + W && ey >= Y && ey < Y + H) return a;
    }
    return 0;
}

int Zivu_Calendar::cell_at(int ex, int ey) const {
    int top = y() + header_h() + names_h();
    int gh = h() - header_h() - names_h();
    // An empty width or grid height is turned away here, before the divisions by w() and gh below.
    if (ex < x() || ex >= x() + w() || ey < top || ey >= top + gh || gh <= 0) return -1;
    int col = (ex - x()) * 7 / w();
    int row = (ey - top) * MONTH_ROWS / gh;
    if (col > 6) col = 6;
    if (row > MONTH_ROWS - 1) row = MONTH_ROWS - 1;
    return row * 7 + col;
}

// The callback comes last, so it already reads the new date and month on show.
void Zivu_Calendar::move_to(const Zivu_Date &d, long data) {
    date_ = d;
    update();
    do_callback(this, data);
}

int Zivu_Calendar::handle(int event) {
    switch (event) {
    case FL_PUSH: {
        int a = arrow_at(Fl::event_x(), Fl::event_y());
        if (a) {
            Zivu_Date d = date_;
            // At the ends of the year range add_months() refuses and d keeps the old date; the
            // callback still runs.
            d.add_months(a == -2 ? -12 : a == -1 ? -1 : a == 1 ? 1 : 12);
            move_to(d, 0);
            return 1;
        }
        int cell = cell_at(Fl::event_x(), Fl::event_y());
        // A push outside the grid (cell -1) or on a blank cell has day 0, so both are stored as
        // -1.
        pressed_cell_ = month_day_of_cell(shown_year_, shown_month_, cell) ? cell : -1;
        if (Fl::visible_focus()) Fl::focus(this);
        return 1;
    }
    case FL_DRAG: return 1;
    case FL_RELEASE: {
        int cell = cell_at(Fl::event_x(), Fl::event_y());
        int was = pressed_cell_;
        // Cleared before the comparison, so a press that ends elsewhere cannot pair with a later
        // release.
        pressed_cell_ = -1;
        if (was < 0 || cell != was) return 1;
        Zivu_Date d = date_;
        // Year and month come from the month on show, which is what the user tapped; date_ may
        // differ from it until update() is called.
        d.set(shown_year_, shown_month_, month_day_of_cell(shown_year_, shown_month_, cell));
        move_to(d, 1);
        return 1;
    }
    // Returning 1 accepts the focus, without which the keys below would not arrive.
    case FL_FOCUS:
    case FL_UNFOCUS: return 1;
    case FL_KEYBOARD: {
        Zivu_Date d = date_;
        switch (Fl::event_key()) {
        case FL_Left: d.add_days(-1); break;
        case FL_Right: d.add_days(1); break;
        case FL_Up: d.add_days(-7); break;
        case FL_Down: d.add_days(7); break;
        case FL_Page_Up: d.add_months(-1); break;
        case FL_Page_Down: d.add_months(1); break;
        case FL_Enter:
        case FL_KP_Enter:
        case ' ': move_to(date_, 1); return 1;
        // Returning 0 lets the toolkit offer the key elsewhere, for example as a shortcut.
        default: return 0;
        }
        move_to(d, 0);
        return 1;
    }
    default: return Fl_Widget::handle(event);
    }
}

// Only the sign of dir matters. twice must be 0 or 1, as it is also the loop's limit; a double
// arrow starts s / 2 further left to keep the pair roughly centred.
static void draw_arrow(int X, int Y, int W, int H, int dir, int twice) {
    int cy = Y + H / 2, s = H / 4 > 2 ? H / 4 : 2;
    int cx = X + W / 2 - (twice ? s / 2 : 0);
    for (int i = 0; i <= twice; i++, cx += s) {
        if (dir < 0)
            fl_polygon(cx - s / 2, cy, cx + s / 2, cy - s, cx + s / 2, cy + s);
        else
            fl_polygon(cx + s / 2, cy, cx - s / 2, cy - s, cx - s / 2, cy + s);
    }
}

void Zivu_Calendar::draw() {
    draw_box();
    fl_push_clip(x(), y(), w(), h());
    Fl_Color fg = active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);

    // top row: arrows and the month's name and year
    static const int which[] = {-2, -1, 1, 2};
    fl_color(fg);
    for (int a : which) {
        int X, Y, W, H;
        arrow_rect(a, X, Y, W, H);
        draw_arrow(X, Y, W, H, a, a == -2 || a == 2);
    }
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = shown_year_ - 1900;
    tm.tm_mon = shown_month_ - 1;
    tm.tm_mday = 1;
    int ax, ay, aw, ah;
    arrow_rect(-1, ax, ay, aw, ah);
    int tx = ax + aw;
    arrow_rect(1, ax, ay, aw, ah);
    fl_font(FL_HELVETICA_BOLD, labelsize());
    // the month's full name when it fits, else its short one
    char title[64];
    // fl_width() measures in the font set just above. When strftime() returns 0 the buffer's
    // content is undefined, so each failure falls through to another format.
    if (!strftime(title, sizeof title, "%B %Y", &tm) || fl_width(title) > ax - tx)
        if (!strftime(title, sizeof title, "%b %Y", &tm))
            snprintf(title, sizeof title, "%d-%02d", shown_year_, shown_month_);
    fl_draw(title, tx, y(), ax - tx, header_h(), FL_ALIGN_CENTER | FL_ALIGN_CLIP, nullptr, 0);

    // weekday names, Sunday first
    fl_font(FL_HELVETICA, labelsize() - 1 > 6 ? labelsize() - 1 : 6);
    int ny = y() + header_h();
    for (int c = 0; c < 7; c++) {
        char name[32];
        memset(&tm, 0, sizeof tm);
        // %a needs only the weekday number, so no real date has to be found for each column.
        tm.tm_wday = c;
        if (!strftime(name, sizeof name, "%a", &tm)) name[0] = 0;
        int X = col_x(x(), w(), c);
        fl_draw(name, X, ny, col_x(x(), w(), c + 1) - X, names_h(), FL_ALIGN_CENTER | FL_ALIGN_CLIP,
                nullptr, 0);
    }
    fl_color(FL_DARK3);
    fl_xyline(x(), ny + names_h() - 1, x() + w() - 1);

    // the days
    Zivu_Date today;
    fl_font(FL_HELVETICA, labelsize());
    int days = Zivu_Date::days_in_month(shown_year_, shown_month_);
    for (int d = 1; d <= days; d++) {
        int X, Y, W, H;
        day_rect(d, X, Y, W, H);
        bool picked =
            shown_year_ == date_.year() && shown_month_ == date_.month() && d == date_.day();
        if (picked) {
            fl_color(selection_color());
            fl_rectf(X + 1, Y + 1, W - 2, H - 2);
        }
        // Framed after the selection fill, so that today's frame stays visible when today is also
        // the picked day.
        if (shown_year_ == today.year() && shown_month_ == today.month() && d == today.day()) {
            fl_color(FL_DARK_RED);
            fl_rect(X + 1, Y + 1, W - 2, H - 2);
        }
        char num[12];
        snprintf(num, sizeof num, "%d", d);
        fl_color(picked ? fl_contrast(fg, selection_color()) : fg);
        fl_draw(num, X, Y, W, H, FL_ALIGN_CENTER, nullptr, 0);
    }
    fl_pop_clip();
}
