// fl_fit.h - labels that show whole in the room their widget gives them:
// the toolkit's fonts are wider than the device's, so a label that the
// device shows at size 10 may be cut at the widths the windows fix.
#pragma once

#include <FL/Fl_Menu_Button.H>

// The smallest label size the device's windows use.
enum { FIT_MIN_LABELSIZE = 8 };

// A menu button drawn as the toolkit's own while its label clears the
// arrow; a wider label is centred in the room left of the arrow, which then
// sits against the right frame. The toolkit's own centres the label over
// the arrow's left end and keeps the arrow a frame further in, so no label
// of a 32-pixel bar menu would clear it.
class Fit_Menu_Button : public Fl_Menu_Button {
  public:
    Fit_Menu_Button(int x, int y, int w, int h, const char *label = 0)
        : Fl_Menu_Button(x, y, w, h, label) {}
    // The window x of the arrow's left end for the current label and size.
    int arrow_x() const;
    // Whether it is drawn as the toolkit's own menu button.
    bool as_toolkit() const;

  protected:
    void draw() override;
};

// The width in pixels that w's label can take and still show whole, in
// w's current geometry:
//   a button: its width less the box frame (and 3 pixels each side for a
//     label aligned left or right inside);
//   a Fit_Menu_Button: from its left frame to 1 pixel before its arrow
//     against the right frame;
//   another menu button: the same less as much again on the right, since
//     the toolkit centres the label in a room reaching past the arrow;
//   a check, radio or light button: the width right of its box or light,
//     less the frame;
//   any other widget with its label inside: its width less the box frame
//     (and the 3 pixels each side, as for a button);
//   a label outside on the left: from the parent's left edge to 3 pixels
//     before the widget.
// A label outside above or below gets the widget's width; one outside on
// the right, the width from the widget to the window's right edge.
int label_room(const Fl_Widget *w);

// Whether w's label, measured at its label size, is no wider than
// label_room(w). An empty label fits.
bool label_fits(const Fl_Widget *w);

// Steps w's label size down by one until the label fits label_room(w),
// never below FIT_MIN_LABELSIZE; a label that fits keeps its size. Opens
// the display, which measuring needs. Returns the label size w is left with.
int fit_label(Fl_Widget *w);

// The same after setting w's label size to size: for a label that changes,
// so that a short one gets the full size back after a long one.
int fit_label(Fl_Widget *w, int size);
