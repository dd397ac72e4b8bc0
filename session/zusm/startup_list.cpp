/* startup_list.cpp - reads ~/.wmx/.startup and launches its programs. */
#include "startup_list.h"

#include <cstring>
#include <orglib/msg.h>
#include <orglib/paths.h>
#include <soloexec.h>

int read_startup_list(FILE *f, startup_launch_fn launch, void *data) {
    char line[STARTUP_LINE_MAX];
    int launched = 0;
    while (fgets(line, sizeof line, f)) {
        // A missing newline means either an over-long line or a last line without a final newline.
        // One more getc tells them apart: at EOF the line is complete and still launches.
        if (!strchr(line, '\n')) {
            int c = getc(f);
            if (c != EOF) {
                // The rest of this line must not become a command of its own.
                while (c != EOF && c != '\n') c = getc(f);
                msg_error(".startup line too long, skipped");
                continue;
            }
        }
        char path[STARTUP_LINE_MAX], arg[STARTUP_LINE_MAX];
        // The width 127 leaves one byte for the terminator in each 128-byte buffer, so it has to
        // change together with STARTUP_LINE_MAX.
        int words = sscanf(line, "%127s %127s", path, arg);
        // For a blank line sscanf returns EOF, which is negative, so this test covers it too.
        if (words < 1) continue;
        launch(path, words > 1 ? arg : nullptr, data);
        launched++;
    }
    return launched;
}

static void launch_startup_program(const char *path, const char *arg, void *) {
    msg_error("soloexec %s %s", path, arg ? arg : "");
    // Without an argument, arg itself is the null that ends the list, and the last element goes
    // unread.
    char *argv[] = {const_cast<char *>(path), const_cast<char *>(arg), nullptr};
    rerun_or_run(argv);
}

int run_startup_list(void) {
    std::string name = expand_tilde("~/.wmx/.startup");
    FILE *f = fopen(name.c_str(), "r");
    if (!f) return -1;
    int launched = read_startup_list(f, launch_startup_program, nullptr);
    fclose(f);
    return launched;
}
