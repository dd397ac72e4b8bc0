// beam_send.cpp - the beam sender's status window around the transfer.
#include "beam_send.h"

#include <FL/Fl_Window.H>

#include <harbel/beam.h>
#include <orglib/fl_status.h>
#include <orglib/msg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "beam_object.h"
#include "vtodo.h"

// Puts a status window around the transfer, which itself has none. beam_item writes a stored item
// to a temporary file and passes it to beam_file, which gives beam_transfer this callback and the
// address of a window pointer that starts null. The first status text opens the window through
// that pointer, later texts only relabel it, and beam_file closes it once the transfer has
// returned.
static void show(const char *label, void *data) {
    Fl_Window **w = static_cast<Fl_Window **>(data);
    if (!*w)
        *w = status_window_open(label);
    else
        status_window_say(*w, label);
}

int beam_file(const char *local, const char *remote) {
    Fl_Window *window = nullptr;
    int rc = beam_transfer(local, remote, show, &window);
    status_window_close(window);
    return rc;
}

int beam_item(int32_t key) {
    char path[] = "/tmp/plq-to-do-XXXXXX.tod";
    int fd = mkstemps(path, 4);
    if (fd < 0) {
        msg_perror("Can't make a temporary file %s", path);
        return -1;
    }
    FILE *out = fdopen(fd, "w");
    if (!out) {
        close(fd);
        unlink(path);
        return -1;
    }
    write_vtodo(key, out);
    int rc = -1;
    if (fflush(out) == 0 && !ferror(out))
        rc = 0;
    else
        msg_error("Can't write %s", path);
    fclose(out);
    if (rc == 0) rc = beam_file(path, "todo.vcs");
    unlink(path);
    return rc;
}

static int send_through_beam(const char *path, const char *remote_name, void *) {
    return beam_file(path, remote_name);
}

void beam_install_sender() {
    beam_set_sender(send_through_beam, nullptr);
}
