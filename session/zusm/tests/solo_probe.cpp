/* solo_probe.cpp - a test program that takes hand-overs the way the organiser's
 * applications do: every argument callback shows (maps or raises) a window
 * named after the program, over most of the screen, and is then logged to
 * $SOLO_PROBE_LOG as "<pid> argc=<n> <argv...>" once the X server has the
 * request.
 *
 * When its program name equals $SOLO_PROBE_OWN it takes them as a program
 * without the library may: a SIGUSR1 handler of its own wakes the loop,
 * which reads /tmp/<name>.arg itself.  When it equals $SOLO_PROBE_DEAF it
 * takes none: it shows its window and never catches SIGUSR1. */
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <soloexec.h>
#include <unistd.h>

#include "own_arg_file.h"

static Fl_Window *window;
static int wake[2];
static const char *own_name;

static int on_arguments(int argc, char **argv, void *) {
    if (!window) {
        const char *name = strrchr(argv[0], '/');
        // Over the launch notice, as the organiser's windows are.
        window = new Fl_Window(10, 10, 140, 200);
        window->copy_label(name ? name + 1 : argv[0]);
        window->end();
    }
    window->show();
    Fl::flush();
    XSync(fl_display, False);
    if (const char *log = getenv("SOLO_PROBE_LOG")) {
        if (FILE *f = fopen(log, "a")) {
            fprintf(f, "%d argc=%d", (int)getpid(), argc);
            for (int i = 0; i < argc; i++) fprintf(f, " %s", argv[i]);
            fprintf(f, "\n");
            fclose(f);
        }
    }
    return 0;
}

static void on_handover(int, void *) {
    soloexec_dispatch();
}

static void on_usr1(int) {
    char byte = 0;
    ssize_t n = write(wake[1], &byte, 1);
    (void)n;
}

static void on_own_handover(int fd, void *) {
    char drain[16];
    while (read(fd, drain, sizeof drain) > 0) {
    }
    char block[4097], *words[100];
    int argc = read_own_arg_file(own_name, block, sizeof block, words);
    if (argc < 0) return;
    on_arguments(argc, words, nullptr);
}

int main(int argc, char **argv) {
    signal(SIGCHLD, SIG_IGN);
    // The program name as the launchers take it: after one link.
    static char target[1024];
    ssize_t len = readlink(argv[0], target, sizeof target - 1);
    const char *path = argv[0];
    if (len > 0) {
        target[len] = '\0';
        path = target;
    }
    const char *name = strrchr(path, '/');
    name = name ? name + 1 : path;
    const char *deaf = getenv("SOLO_PROBE_DEAF");
    if (deaf && !strcmp(deaf, name)) {
        on_arguments(argc, argv, nullptr);
        return Fl::run();
    }
    const char *own = getenv("SOLO_PROBE_OWN");
    if (own && !strcmp(own, name)) {
        own_name = name;
        if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) < 0) return 1;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_usr1;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &sa, nullptr);
        Fl::add_fd(wake[0], FL_READ, on_own_handover);
        on_arguments(argc, argv, nullptr);
        return Fl::run();
    }
    if (soloexec_callback(argc, argv, on_arguments, nullptr) != 0) return 1;
    Fl::add_fd(soloexec_fd(), FL_READ, on_handover);
    return Fl::run();
}
