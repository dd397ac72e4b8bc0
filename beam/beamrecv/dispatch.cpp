// dispatch.cpp - choosing and starting receive handlers.
#include "dispatch.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <orglib/run.h>

static bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

Handler choose_handler(const std::string &name, uint32_t creator, const std::string &path) {
    Handler h;
    if (creator != 0) {
        char hex[16];
        // Lower-case hex without padding: creator 0x1A2B looks for palm/1a2b.
        snprintf(hex, sizeof hex, "%x", creator);
        std::string palm = std::string(HANDLER_DIR "palm/") + hex;
        if (exists(palm)) return {palm, true};
        return {DEFAULT_HANDLER, false};
    }
    size_t dot = name.rfind('.');
    // Only the last extension counts: "a.tar.gz" looks for ext/gz, and a name ending in a dot has
    // none.
    if (dot != std::string::npos && dot + 1 < name.size()) {
        std::string ext = std::string(HANDLER_DIR "ext/") + name.substr(dot + 1);
        if (exists(ext)) return {ext, true};
    }
    if (exists(path)) return {DEFAULT_HANDLER, false};
    return h;
}

pid_t run_handler(const char *program, const char *file) {
    printf("Running %s\n", program);
    const char *slash = strrchr(program, '/');
    const char *argv[] = {slash ? slash + 1 : program, file, nullptr};
    StartHow how;
    how.unblock_all = true;
    how.default_signals = {SIGINT, SIGTERM, SIGQUIT, SIGUSR2, SIGCHLD, SIGPIPE};
    // the detached server's umask is 0; files a handler saves are not
    // meant to be writable by everyone
    how.umask = 022;
    return start_program(program, argv, how);
}
