// about.cpp - the about button's labels and their cycle.
#include "about.h"

const char ABOUT_START_LABEL[] = "V 1.0 ";

static const char *const ABOUT_TEXTS[8] = {
    "by the organiser team",
    "looking for update?",
    "organiser.example.org",
    "or check out",
    "example.org/lanpanel",
    "don't waste your time",
    ";-)",
    "V 1.0",
};

const char *about_next(unsigned char *state) {
    if (*state > 7) *state = 0;
    const char *text = ABOUT_TEXTS[*state];
    *state = (unsigned char)((*state + 1) % 8);
    return text;
}
