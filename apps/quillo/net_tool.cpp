// net_tool.cpp - the dial-up tool started through the single-instance launch.
#include "net_tool.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <soloexec.h>

#include <orglib/msg.h>

std::string program_on_path(const char *name) {
    if (!*name) return "";
    if (strchr(name, '/')) return name;
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/bin:/usr/bin";
    size_t at = 0;
    for (;;) {
        size_t colon = dirs.find(':', at);
        std::string dir = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
            return file;
        if (colon == std::string::npos) return "";
        at = colon + 1;
    }
}

int start_net_tool() {
    // The launch starts the tool as our own child: one that has ended since
    // the last tap is collected here, so none stays behind as a zombie.
    static pid_t started;
    if (started > 0 && waitpid(started, nullptr, WNOHANG) != 0) started = 0;
    std::string path = program_on_path("network");
    if (path.empty()) {
        msg_error("network: not found");
        return -1;
    }
    char *argv[] = {&path[0], nullptr};
    int pid = rerun_or_run(argv);
    if (pid > 0) started = pid;
    return pid;
}
