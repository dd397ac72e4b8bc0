/* launcher_bar.h - the session start and the seven-button launcher bar. */
#ifndef ZUSM_LAUNCHER_BAR_H
#define ZUSM_LAUNCHER_BAR_H

class Fl_Window;

/* A bar button's launch record: the name shown in the notice and the launch
 * entry, its leading "~/" expanded against HOME at every tap. */
struct LaunchRecord {
    const char *name;
    const char *path;
};

class Launcher_Bar {
  public:
    /* Starts the session: /usr/bin/zuwm -cursor 255 detached, the programs of
   * ~/.wmx/.startup, then builds and shows the bar at the bottom of the
   * screen.  Lives as long as the program. */
    Launcher_Bar();

    Fl_Window *window;
    int button_width;
    int bar_height;

  private:
    void add_bar_button(int index, const char *label, const LaunchRecord *record);
};

#endif
