// dispatch.cpp - choosing and starting receive handlers.
#include "dispatch.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

Handler choose_handler(const std::string &name, uint32_t creator, const std::string &path) {
    Handler h;
    if (creator != 0) {
        char hex[16];
        snprintf(hex, sizeof hex, "%x", creator);
        std::string palm = std::string(HANDLER_DIR "palm/") + hex;
        if (exists(palm)) return {palm, true};
        return {DEFAULT_HANDLER, false};
    }
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) {
        std::string ext = std::string(HANDLER_DIR "ext/") + name.substr(dot + 1);
        if (exists(ext)) return {ext, true};
    }
    if (exists(path)) return {DEFAULT_HANDLER, false};
    return h;
}

pid_t run_handler(const char *program, const char *file) {
    printf("Running %s\n", program);
    fflush(stdout);
    pid_t pid = fork();
    if (pid != 0) return pid;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGTERM, SIGQUIT, SIGUSR2, SIGCHLD, SIGPIPE}) signal(s, SIG_DFL);
    // the detached server's umask is 0; files a handler saves are not
    // meant to be writable by everyone
    umask(022);
    const char *slash = strrchr(program, '/');
    const char *arg0 = slash ? slash + 1 : program;
    if (file)
        execl(program, arg0, file, (char *)nullptr);
    else
        execl(program, arg0, (char *)nullptr);
    _exit(1);
}
