// fl_dialog_test.cpp - the device dialogs on the 160x240 Xvfb: every kind opens inside the
// work area, as the X server reports it, and answers a click on each of
// its buttons, Return and Escape, with the answers of the toolkit's own.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <orglib/device.h>
#include <orglib/fl_dialog.h>

#include <cstring>
#include <sstream>
#include <string>

#include "x11_fixture.h"

namespace {

enum Kind { ASK, CHOICE3, MESSAGE, ALERT, INPUT, PASSWORD };

// Opens one dialog of kind with text and gives its answer as text: the
// button number, or the input's text ("(null)" for none).
std::string open_dialog(Kind kind, const char *text, const char *value = nullptr) {
    switch (kind) {
    case ASK: return std::to_string(dialog_ask(text));
    case CHOICE3: return std::to_string(dialog_choice(text, "Cancel", "Save", "Discard"));
    case MESSAGE: dialog_message(text); return "-";
    case ALERT: dialog_alert(text); return "-";
    case INPUT:
    case PASSWORD: {
        const char *s = kind == INPUT ? dialog_input(text, value) : dialog_password(text, value);
        return s ? s : "(null)";
    }
    }
    return "?";
}

std::string describe(const Dialog_Seen &seen) {
    std::ostringstream o;
    o << "window " << seen.window.x << "," << seen.window.y << " " << seen.window.w << "x"
      << seen.window.h;
    for (size_t i = 0; i < seen.buttons.size(); i++)
        o << "; " << seen.button_labels[i] << " at " << seen.buttons[i].x << ","
          << seen.buttons[i].y << " " << seen.buttons[i].w << "x" << seen.buttons[i].h;
    if (!seen.fault.empty()) o << "; " << seen.fault;
    return o.str();
}

TEST(FlDialog, EveryKindInsideTheWorkAreaAndAnsweredByTheStylus) {
    const char *question = "Completed items of \"All\" category will be deleted.\n"
                           "Would you like to continue?";
    const struct {
        Kind kind;
        Dialog_Answer answer;
        const char *value;
        const char *expect;
    } cases[] = {
        {ASK, {"Yes", nullptr, nullptr}, nullptr, "1"},
        {ASK, {"No", nullptr, nullptr}, nullptr, "0"},
        {ASK, {nullptr, "Return", nullptr}, nullptr, "1"},
        {ASK, {nullptr, "Escape", nullptr}, nullptr, "0"},
        {CHOICE3, {"Cancel", nullptr, nullptr}, nullptr, "0"},
        {CHOICE3, {"Save", nullptr, nullptr}, nullptr, "1"},
        {CHOICE3, {"Discard", nullptr, nullptr}, nullptr, "2"},
        {CHOICE3, {nullptr, "Escape", nullptr}, nullptr, "0"},
        {MESSAGE, {"Close", nullptr, nullptr}, nullptr, "-"},
        {MESSAGE, {nullptr, "Return", nullptr}, nullptr, "-"},
        {MESSAGE, {nullptr, "Escape", nullptr}, nullptr, "-"},
        {ALERT, {"Close", nullptr, nullptr}, nullptr, "-"},
        {INPUT, {"OK", nullptr, nullptr}, "~/todo.vcs", "~/todo.vcs"},
        {INPUT, {"OK", nullptr, "Work"}, nullptr, "Work"},
        {INPUT, {"OK", nullptr, nullptr}, nullptr, ""},
        {INPUT, {"Cancel", nullptr, nullptr}, "kept", "(null)"},
        {INPUT, {nullptr, "Return", nullptr}, "abc", "abc"},
        {INPUT, {nullptr, "Escape", nullptr}, "abc", "(null)"},
        {PASSWORD, {"OK", nullptr, "secret"}, nullptr, "secret"},
        {PASSWORD, {"Cancel", nullptr, nullptr}, "x", "(null)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " answered by " +
                     (c.answer.click ? c.answer.click : c.answer.key));
        Dialog_Seen seen;
        answer_dialog(c.answer, &seen);
        EXPECT_EQ(open_dialog(c.kind, question, c.value), c.expect);
        EXPECT_TRUE(seen.fault.empty()) << seen.fault;
        EXPECT_TRUE(seen.inside(DEVICE_SCREEN_W, DEVICE_WORK_H)) << describe(seen);
        EXPECT_EQ(seen.window.w, DEVICE_SCREEN_W) << describe(seen);
        EXPECT_EQ(seen.has_input, c.kind == INPUT || c.kind == PASSWORD);
    }
}

TEST(FlDialog, LongTextStaysInsideWithItsButtons) {
    // a received file's name without a blank, and a text of many lines
    std::string name(300, 'n');
    std::string prompt = "Save the OBEX file \"" + name + "\" as";
    std::string lines;
    for (int i = 0; i < 60; i++) lines += "line " + std::to_string(i) + "\n";
    const struct {
        Kind kind;
        std::string text;
        Dialog_Answer answer;
        const char *expect;
    } cases[] = {
        {INPUT, prompt, {"OK", nullptr, nullptr}, "~/x"},
        {ASK, lines, {"Yes", nullptr, nullptr}, "1"},
        {MESSAGE, std::string(2000, 'w'), {"Close", nullptr, nullptr}, "-"},
    };
    for (const auto &c : cases) {
        Dialog_Seen seen;
        answer_dialog(c.answer, &seen);
        EXPECT_EQ(open_dialog(c.kind, c.text.c_str(), "~/x"), c.expect);
        EXPECT_TRUE(seen.fault.empty()) << seen.fault;
        EXPECT_TRUE(seen.inside(DEVICE_SCREEN_W, DEVICE_WORK_H)) << describe(seen);
    }
}

TEST(FlDialog, TextShownAsItStands) {
    // no format, no '@' symbol, no '&' shortcut: the label is the text
    Dialog_Seen seen;
    answer_dialog({"Close", nullptr, nullptr}, &seen);
    dialog_alert("100% @-> a&b %s");
    EXPECT_EQ(seen.text, "100% @-> a&b %s");
    EXPECT_TRUE(seen.fault.empty()) << seen.fault;
}

TEST(FlDialog, WrapKeepsEveryLineInsideTheWidth) {
    const int width = 100;
    const char *texts[] = {
        "Delete this category: Personal ?\nAll contacts in this category will be placed "
        "to \"Others\".",
        "averyveryveryveryverylongwordwithoutanyblankinitatall and more",
        "Name already in use!",
        "",
    };
    for (const char *text : texts) {
        std::string wrapped = dialog_wrap(text, 10, width);
        fl_font(FL_HELVETICA, 10);
        std::string joined, line;
        std::istringstream in(wrapped);
        while (std::getline(in, line)) {
            EXPECT_LE(fl_width(line.c_str()), width) << line;
            joined += line;
        }
        // only blanks and line ends change: every other character stays
        std::string bare;
        for (const char *p = text; *p; p++)
            if (*p != ' ' && *p != '\n') bare += *p;
        std::string got;
        for (char ch : joined)
            if (ch != ' ') got += ch;
        EXPECT_EQ(got, bare);
    }
    EXPECT_EQ(dialog_wrap("a\n\nb", 10, width), "a\n\nb");
}

} // namespace
