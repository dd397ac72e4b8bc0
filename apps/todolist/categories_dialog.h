// categories_dialog.h - the "ToDo Categories" window: lists the user's categories and adds,
// renames and deletes them through the store. Not modal; several may be
// open at once, each following every write of the store until its "Done".
#pragma once

#include <string>

class Zivu_Window;
class Fl_List_Browser;

struct Categories_Dialog {
    Zivu_Window *window = nullptr;
    Fl_List_Browser *list = nullptr; // one line per live category, data its id
};

// Builds, fills and shows a new dialog; it deletes itself on "Done".
Categories_Dialog *open_categories_dialog();

// True when name (Latin-1) is the translated "All" or "Others" or the name
// on any line of the dialog's list (exact, case-sensitive).
bool name_in_use(const Categories_Dialog *dialog, const std::string &name);

// The actions behind the dialog's pop-up and "New" button, for the dialog
// and its tests: the name comes from the user (NULL: cancelled).
void categories_rename(Categories_Dialog *dialog, int line, const char *name);
void categories_delete(Categories_Dialog *dialog, int line);
void categories_new(Categories_Dialog *dialog, const char *name);
