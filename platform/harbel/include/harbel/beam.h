// beam.h - beam registration and the beam menu entries.
//
// A program registers a beam handler; when the user picks a beam entry of
// a menu (or the program calls beam_request), the library creates a fresh
// temporary file, calls the handler with the entry's action text and the
// file open for writing, and hands the file to the beam sender, which
// sends it to the other device under the default name. The sender is
// pluggable (beam_set_sender); the to-do application's sends the file as
// one OBEX PUT over IrDA. The temporary file is $TMPDIR (else /tmp)
// "/harbel-beam-XXXXXX" plus the default name's extension (".tdf" for
// "unknown.tdf"), created with mode 0600 and deleted once the sender
// returns; a handler that writes nothing beams nothing.
//
// Registrations stack: the newest live one is current. A registration
// belongs to an owner widget and is withdrawn by itself when that widget
// is deleted, so a dialog's handler never outlives the dialog; the one
// below it is then current again.
#ifndef HARBEL_BEAM_H
#define HARBEL_BEAM_H

#include <stdio.h>

class Fl_Widget;
class Fl_Menu_;

// widget: the menu the entry was picked from (NULL for beam_request without
// a widget); action: the entry's action text; out: the open temporary file
// (the library closes it); data: the handler's registration data.
typedef void (*beam_callback)(Fl_Widget *widget, const char *action, FILE *out, void *data);

// path: the temporary file holding what the handler wrote; remote_name:
// the default name at the time of the registration. Returns 0 when the
// file was sent, -1 on failure.
typedef int (*beam_sender)(const char *path, const char *remote_name, void *data);

// Name under which objects of the registrations made from now on are sent
// (the text is copied; NULL or empty restores the initial "unknown").
void beam_set_default_name(const char *name);

// Registers a handler with its data; it becomes current. Its owner is the
// window that was shown last (Fl::first_window()) when one is shown, else
// none: register a dialog's handler after showing the dialog. A handler
// without owner lasts until beam_unregister or the end of the program.
// Registering the same handler and data again moves it to the top with
// the new owner. Returns 0, or -1 when callback is NULL.
int beam_register(beam_callback callback, void *data);
// The same with an explicit owner (NULL: none).
int beam_register_owned(beam_callback callback, void *data, Fl_Widget *owner);
// Withdraws the registration of that handler and data. Returns 0, or -1
// when there is none.
int beam_unregister(beam_callback callback, void *data);

// Appends an entry with the given label to the menu (a menu button, menu
// bar or choice). Its action text is the label without a leading word and
// the blanks after it: beam_menu_add(menu, "Beam Category", "Beam") shows
// "Beam Category" and passes "Category"; a label that does not start with
// word and a blank passes the whole label. '/', '&', '_' and '\' in the
// label show as they are. Picking the entry calls beam_request(menu,
// action). The entry's bookkeeping is freed after the menu is deleted.
// Returns the entry's index in the menu, or -1 when menu or label is NULL.
int beam_menu_add(Fl_Menu_ *menu, const char *label, const char *word);
// The same with the action text given: the entry shows label (translated,
// say) and passes action as it stands, so that a handler compares the
// action with its own untranslated text whatever the translation of the
// label. Returns -1 when menu, label or action is NULL.
int beam_menu_add_action(Fl_Menu_ *menu, const char *label, const char *action);

// Sets the sender (NULL: none; beams then fail with a message on standard
// error).
void beam_set_sender(beam_sender send, void *data);

// Runs one beam with the given action: chooses the registration (for a
// widget, the newest one owned by the widget's window, else the newest one
// without owner, else the newest; without a widget, the newest), writes
// the temporary file through its handler and sends it. Returns 0 when the
// file was sent, 1 when there was nothing to send (no handler, or it wrote
// nothing), -1 when the file could not be made or written or the sender
// failed.
int beam_request(Fl_Widget *widget, const char *action);

// The action text that beam_menu_add derives from a label and a word, as
// described there (for callers and tests; the result is a new string the
// caller frees with free()). NULL when label is NULL or memory runs out.
char *beam_action_of(const char *label, const char *word);

#endif
