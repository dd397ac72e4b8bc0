// i18n.cpp - locale and text domain set-up.
#include <orglib/i18n.h>

#include <clocale>
#include <cstdlib>

int i18n_init(const char *domain) {
    setlocale(LC_ALL, "");
    // Files and wire formats keep the C number format whatever the locale.
    setlocale(LC_NUMERIC, "C");
    const char *dir = getenv("TEXTDOMAINDIR");
    if (!bindtextdomain(domain, dir && *dir ? dir : "/usr/share/locale")) return -1;
    return textdomain(domain) ? 0 : -1;
}
