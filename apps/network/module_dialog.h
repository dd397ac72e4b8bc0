// module_dialog.h - the module settings dialog over ~/.vlb_modules.
#pragma once

#include "modules.h"

#include <vector>

class Fl_List_Browser;
class Fl_Widget;
class Zivu_Window;

class Module_Dialog {
  public:
    // Builds the dialog, hidden.
    Module_Dialog();
    ~Module_Dialog();

    // Reads ~/.vlb_modules into the list and shows the window: 0; 1 when
    // the file cannot be read (the window stays hidden).
    int load_module_list();

    Zivu_Window *window = nullptr;
    Fl_List_Browser *list = nullptr;
    std::vector<ModuleLine> rows; // row n of the list is rows[n - 1]

  private:
    static void module_row_clicked(Fl_Widget *w, void *dialog);
    static void done_pressed(Fl_Widget *w, void *dialog);
};

// The text of a list row: "@m" and the name for a heading, else the name,
// a tab and the action's (translated) text; the name is drawn literally.
std::string module_row_text(const ModuleLine &m);
