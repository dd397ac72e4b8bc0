// pager.h - the pager: an 8x16 widget for the bottom bar with an up arrow in its top
// half and a down arrow in its bottom half. A tap on an arrow pages what the
// pager is attached to one page back or forward; an arrow is drawn grey
// when there is nothing more that way.
#ifndef HARBEL_PAGER_H
#define HARBEL_PAGER_H

#include <FL/Fl_Widget.H>
#include <orglib/device.h>

class pager;

// What a pager can page: Fl_Paged_Indexed_Browser, Fl_List_Browser and
// Fl_Paged_Group implement it. A target and its pager may be deleted in
// either order; each forgets the other.
class Pager_Target {
  public:
    Pager_Target() = default;
    Pager_Target(const Pager_Target &) = delete;
    Pager_Target &operator=(const Pager_Target &) = delete;
    virtual ~Pager_Target();

    // Moves the view one page: direction > 0 forward, < 0 back. Returns 1
    // when the view moved, 0 when it was already at that end.
    virtual int page(int direction) = 0;
    // 1 when page(direction) would move the view, else 0.
    virtual int can_page(int direction) const = 0;

    // The pager attached to this target, or NULL.
    pager *attached_pager() const { return pager_; }

  protected:
    // Subclasses call this when rows, content or the scroll position may
    // have changed, so the pager's arrows follow.
    void pager_update();

  private:
    friend class pager;
    pager *pager_ = nullptr;
};

class pager : public Fl_Widget {
  public:
    // (x, y, 8, 16) in the bar's pack; any size works, the arrows scale.
    pager(int x, int y, int w = DEVICE_PAGER_W, int h = DEVICE_BUTTON_BAR_H, const char *label = 0);
    ~pager();

    // Pages target from now on (NULL detaches). A target has at most one
    // pager: attaching it here detaches it from a pager it had before.
    void attach_pager(Pager_Target *target);
    Pager_Target *target() const { return target_; }

    // Redraws the arrows when the target's paging state changed.
    void update();

    int handle(int event) override;

  protected:
    void draw() override;

  private:
    friend class Pager_Target;
    int state() const;
    Pager_Target *target_ = nullptr;
    int drawn_state_ = -1;
};

// The same as p->attach_pager(target); does nothing when p is NULL.
void attach_pager(pager *p, Pager_Target *target);

#endif
