/* solo_probe - a test program that takes hand-overs the way the organiser's
 * applications do: every argument callback is logged to $SOLO_PROBE_LOG as
 * "<pid> argc=<n> <argv...>", and the first one shows a window named after
 * the program. */
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <soloexec.h>
#include <unistd.h>

static Fl_Window *window;

static int on_arguments(int argc, char **argv, void *) {
    if (const char *log = getenv("SOLO_PROBE_LOG")) {
        if (FILE *f = fopen(log, "a")) {
            fprintf(f, "%d argc=%d", (int)getpid(), argc);
            for (int i = 0; i < argc; i++) fprintf(f, " %s", argv[i]);
            fprintf(f, "\n");
            fclose(f);
        }
    }
    if (!window) {
        const char *name = strrchr(argv[0], '/');
        window = new Fl_Window(10, 10, 120, 80);
        window->copy_label(name ? name + 1 : argv[0]);
        window->end();
        window->show();
    }
    return 0;
}

static void on_handover(int, void *) {
    soloexec_dispatch();
}

int main(int argc, char **argv) {
    signal(SIGCHLD, SIG_IGN);
    if (soloexec_callback(argc, argv, on_arguments, nullptr) != 0) return 1;
    Fl::add_fd(soloexec_fd(), FL_READ, on_handover);
    return Fl::run();
}
