// main.cpp - stashbox - asks where to keep a beamed file and copies it there, or
// deletes it when the user cancels. Installed as a receive handler.
//
// Usage: stashbox PATH
#include <FL/Fl.H>

#include <orglib/fl_dialog.h>
#include <orglib/fl_text.h>
#include <orglib/msg.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "stash.h"

int main(int argc, char **argv) {
    msg_name("stashbox");
    if (argc != 2) {
        printf("Usage: stashbox [path]\n");
        return 0;
    }
    const char *path = argv[1];
    std::string name = stash_base_name(path);
    std::string prompt = latin1_to_utf8(stash_prompt(name));
    std::string proposal = stash_proposal(name);
    const char *answer = dialog_input(prompt.c_str(), proposal.c_str());
    int rc = 0;
    if (answer) {
        std::string dest = answer, why;
        if (stash_copy(path, dest.c_str(), &why) < 0) {
            // the received file stays, so nothing is lost
            msg_error("%s", why.c_str());
            dialog_alert(latin1_to_utf8(why).c_str());
            rc = 1;
        }
    } else if (unlink(path) < 0) {
        msg_perror("unlink %s", path);
    }
    Fl::flush();
    return rc;
}
