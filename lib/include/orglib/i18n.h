// i18n.h - the message catalogue of the programs that translate their texts.
#pragma once

#include <libintl.h>

// Marks a text for translation and looks it up in the current domain.
#define _(text) gettext(text)
// Marks a text for extraction only (tables of labels translated later).
#define N_(text) text

// Sets the locale from the environment and binds domain (for example
// "tarsel") to its catalogue folder: $TEXTDOMAINDIR when set (tests and
// uninstalled builds), else the system's locale folder. Returns 0, or -1
// when the domain could not be bound (texts then stay untranslated).
int i18n_init(const char *domain);
