// fl_status_test.cpp - the beam programs' status window on the private Xvfb (160x240): its
// place and size as the X server has them, and every status text drawn
// whole inside it, as the screen shows it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <orglib/device.h>
#include <orglib/fl_status.h>

#include <string>
#include <vector>

#include "x11_fixture.h"

namespace {

// Pixels of a screen rectangle as the X server shows it, 0xRRGGBB each.
std::vector<unsigned> screen_rgb(int x, int y, int w, int h) {
    Fl::flush();
    XSync(fl_display, False);
    std::vector<unsigned> out;
    XImage *im =
        XGetImage(fl_display, RootWindow(fl_display, fl_screen), x, y, w, h, AllPlanes, ZPixmap);
    if (!im) return out;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) out.push_back((unsigned)(XGetPixel(im, i, j) & 0xFFFFFF));
    XDestroyImage(im);
    return out;
}

// Pixels that differ from the background, and the box they lie in.
struct Ink {
    int count = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Ink ink_of(const std::vector<unsigned> &rgb, int w, unsigned bg) {
    Ink k;
    for (size_t p = 0; p < rgb.size(); p++) {
        if (rgb[p] == bg) continue;
        int x = (int)p % w, y = (int)p / w;
        k.count++;
        k.x0 = std::min(k.x0, x);
        k.x1 = std::max(k.x1, x);
        k.y0 = std::min(k.y0, y);
        k.y1 = std::max(k.y1, y);
    }
    return k;
}

// The ink of text drawn on one line, nothing cut, in the label's font and
// size: what the window must show in all, however its lines break.
int ink_unclipped(const char *text, Fl_Font font, Fl_Fontsize size, unsigned bg) {
    const int W = 600, H = 40;
    Fl_Window *any = Fl::first_window();
    any->make_current();
    Fl_Offscreen off = fl_create_offscreen(W, H);
    fl_begin_offscreen(off);
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(0, 0, W, H);
    fl_font(font, size);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text, 4, H - 12);
    std::vector<uchar> rgb(3 * W * H);
    fl_read_image(rgb.data(), 0, 0, W, H);
    fl_end_offscreen();
    fl_delete_offscreen(off);
    std::vector<unsigned> px;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        px.push_back((unsigned)rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return ink_of(px, W, bg).count;
}

// Every text the beam sender and the receive server show.
const char *const texts[] = {"Connecting", "Sending",    "Couldn't connect", "Error turning on discovery",
                             "Receiving",  "Processing", "Done"};

TEST(StatusWindow, EveryTextWholeInside140x50OnTheScreen) {
    const unsigned bg = rgb_of(FL_BACKGROUND_COLOR);
    Fl_Window *w = status_window_open(texts[0]);
    ASSERT_NE(w, nullptr);
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        status_window_say(w, text);
        EXPECT_TRUE(viewable(w));
        Screen_Rect r = screen_rect_of(w);
        EXPECT_EQ(r.w, 140);
        EXPECT_EQ(r.h, 50);
        EXPECT_TRUE(r.inside(DEVICE_SCREEN_W, DEVICE_SCREEN_H)) << r.x << "," << r.y;

        Fl_Widget *box = w->child(0);
        std::vector<unsigned> shown = screen_rgb(r.x, r.y, r.w, r.h);
        ASSERT_EQ(shown.size(), 140u * 50u);
        Ink k = ink_of(shown, r.w, bg);
        ASSERT_GT(k.count, 0) << "nothing drawn";
        // a text cut at the window's sides would reach them
        EXPECT_GT(k.x0, 0);
        EXPECT_LT(k.x1, r.w - 1);
        EXPECT_GT(k.y0, 0);
        EXPECT_LT(k.y1, r.h - 1);
        EXPECT_EQ(k.count, ink_unclipped(text, box->labelfont(), box->labelsize(), bg))
            << "every glyph drawn";
    }
    status_window_close(w);
}

} // namespace
