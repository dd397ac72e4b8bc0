/* menu_label.h - showing names (file names, window titles) in FLTK as they are. */
#ifndef ZUSM_MENU_LABEL_H
#define ZUSM_MENU_LABEL_H

#include <FL/Enumerations.H>
#include <string>

/* A label type like FLTK's normal labels but without '@' symbol
 * interpretation, for labels that show names.  Registered by
 * plain_label_register(), which is safe to call more than once. */
const Fl_Labeltype PLAIN_LABEL = FL_FREE_LABELTYPE;
void plain_label_register(void);

/* A name as a menu item label: '&' doubled so FLTK shows it instead of
 * underlining the next character. */
std::string menu_label_escape(const char *name);

/* The name back from such a label ("&&" to "&"). */
std::string menu_label_unescape(const char *label);

#endif
