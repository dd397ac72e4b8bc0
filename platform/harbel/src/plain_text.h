// A box that draws its label as plain text: FLTK would read '@' in a label
// as a symbol, user and program texts must show as they are.
#ifndef HARBEL_PLAIN_TEXT_H
#define HARBEL_PLAIN_TEXT_H

#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

class Plain_Text_Box : public Fl_Box {
  public:
    Plain_Text_Box(int x, int y, int w, int h, const char *text) : Fl_Box(x, y, w, h) {
        copy_label(text ? text : "");
    }

  protected:
    void draw() override {
        draw_box();
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
        fl_draw(label(), x() + dx + 1, y() + dy, w() - 2 * dx - 2, h() - 2 * dy, align(), nullptr,
                0);
    }
};

#endif
