// window.h - Zivu's PDA window and bottom button bar.
//
// Building a window, in this order:
//   Zivu_Window* win = new Zivu_Window("Title");  // 160 x 220, the device's
//                                                 // window (orglib/device.h)
//   win->client_area()->color(FL_WHITE);
//   ... widgets sized to client_area()->w() x client_area()->h() ...
//   win->client_area()->end();          // current group: the window
//   Zivu_Bar* bar = zivu_bar_begin();   // the bar and its pack (zivu/bar.h)
//   zivu_bar_button("Done", cb_done, data);
//   ... more bar buttons, menus, spaces, the pager ...
//   zivu_bar_end(win, bar);             // attach_bar(bar, 1); current: none
//   win->show();
#ifndef ZIVU_WINDOW_H
#define ZIVU_WINDOW_H

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <orglib/device.h>

// Height the client area leaves for the bar until one is attached. The
// device's windows are DEVICE_WINDOW_W x DEVICE_WINDOW_H (160 x 220).
enum { ZIVU_BAR_HEIGHT = DEVICE_BUTTON_BAR_H };

// The bottom button bar: a group of the given size (160 x 16). After
// construction it is the current group; its own position is set by
// attach_bar, its children move with it.
class Zivu_Bar : public Fl_Group {
  public:
    Zivu_Bar(int w, int h, const char *label = 0);

    // The bar's look: 0 a flat bar in the background colour (the device's
    // look), any other value a raised bar. Returns nothing; setting()
    // gives the value back.
    void setting(int look);
    int setting() const { return setting_; }

  private:
    int setting_ = 0;
};

// The PDA window: a top-level window whose client area, a group covering
// the window above the bar, is the current group after construction. The
// client area is (0, 0, w, h - 16) from the start; it draws a flat box in
// its colour and clips its children, so content taller than it never
// covers the bar. When the window is resized (callers make it its own
// resizable), the client area takes the whole window but the bar, which
// keeps its height and the window's width; the client area's resizable
// decides what its children do.
class Zivu_Window : public Fl_Double_Window {
  public:
    Zivu_Window(int w, int h, const char *title = 0);
    // The device's PDA window: DEVICE_WINDOW_W x DEVICE_WINDOW_H (160 x 220).
    explicit Zivu_Window(const char *title)
        : Zivu_Window(DEVICE_WINDOW_W, DEVICE_WINDOW_H, title) {}

    Fl_Group *client_area() const { return client_; }
    Zivu_Bar *bar() const { return bar_; }

    // Joins a bar to the window, once per window: the bar becomes a child
    // of the window (wherever it was created), as wide as the window, at
    // its bottom when flag is non-zero, at its top when it is 0; the client
    // area takes the rest. It also ends the window's construction: when the
    // current group is the window or a group in it, the current group
    // becomes the window's parent (none for a top-level window), so windows
    // created later are not nested in this one. Returns 0, or -1 when bar
    // is NULL or a different bar is already attached.
    int attach_bar(Zivu_Bar *bar, int flag);

    void resize(int x, int y, int w, int h) override;

  private:
    void layout();
    Fl_Group *client_;
    Zivu_Bar *bar_ = nullptr;
    int bar_h_ = ZIVU_BAR_HEIGHT;
    int bottom_ = 1;
};

#endif
