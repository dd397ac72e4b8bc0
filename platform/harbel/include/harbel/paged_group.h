// paged_group.h - the scrolling page group: a group without scroll bars whose content (its
// children) is moved a page at a time by a pager. The page is the part of
// the group that is on screen: its height clipped by the groups and the
// window around it, so a group taller than its parent still pages right.
// Children keep their size when the group is resized. The box is a flat
// box; set its colour with color().
#ifndef HARBEL_PAGED_GROUP_H
#define HARBEL_PAGED_GROUP_H

#include <FL/Fl_Scroll.H>

#include "harbel/pager.h"

class Fl_Paged_Group : public Fl_Scroll, public Pager_Target {
  public:
    Fl_Paged_Group(int x, int y, int w, int h, const char *label = 0);

    int page(int direction) override;
    int can_page(int direction) const override;

    // Height of the content: from the group's top (unscrolled) to the
    // lowest bottom edge of a child.
    int content_height() const;
    // Height of the part of the group that is on screen.
    int visible_height() const;

    void resize(int x, int y, int w, int h) override;
};

#endif
