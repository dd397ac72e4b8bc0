// edit_dialog.h - the "ToDo Edit" window: edits one item's summary, priority, due date,
// completion and description and category; stores it ("Done"), drops the
// changes ("Cancel"), deletes or beams it ("Menu"). Each opening is an
// object of its own, deleted when its window closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

class Zivu_Window;
class Fl_Widget;
class Fl_Check_Button;
class Fl_Multiline_Input;
class Fl_Group;
class Fl_Menu_Button;
class Fl_Output;
class Fl_Button;

struct TodoEdit {
    Zivu_Window *window = nullptr;
    int32_t key = 0; // 0 until the item is stored
    uint8_t initial_category = 0;
    int32_t category = 0;
    int32_t priority = 3;
    std::string note;
    time_t due = 0;
    time_t completed = 0;
    std::string extra;
    std::string summary;
    bool modified = false;

    Fl_Check_Button *completed_box = nullptr;
    Fl_Multiline_Input *summary_input = nullptr;
    Fl_Multiline_Input *description_input = nullptr;
    Fl_Group *priority_group = nullptr;
    Fl_Menu_Button *due_menu = nullptr;
    Fl_Output *due_output = nullptr;
    Fl_Button *completion_button = nullptr;
    Fl_Menu_Button *category_menu = nullptr;
    std::vector<int32_t> category_ids;
    char completion_text[256] = "";

    // A date picker of this dialog is running: closing then only hides the
    // window, and the last picker to return deletes the dialog.
    int picking = 0;
    bool closing = false;
};

// Opens the dialog for the item of key (0: a new item in category).
TodoEdit *open_edit_dialog(int32_t key, uint8_t category);

// The dialog's actions, for its buttons and its tests.
void edit_done(TodoEdit *d); // stays open when the store refuses the item
void edit_cancel(TodoEdit *d);
void edit_delete(TodoEdit *d);               // asks first
void edit_due_preset(TodoEdit *d, int item); // 0 Today .. 3 No date, 4 Select date
void edit_set_completed(TodoEdit *d, bool on);
void edit_pick_completion(TodoEdit *d);
void edit_pick_category(TodoEdit *d, int entry); // an entry of the category menu
bool save_edit(TodoEdit *d); // false when the store refused it (after its alert)
void beam_edit_item(TodoEdit *d);

// The beam handler the dialog registers: writes the item when action is
// the translated "Beam this".
void edit_beam_handler(Fl_Widget *widget, const char *action, FILE *out, void *dialog);
