// ppp_write.cpp - network_ppp_write - writes the pppd files of a profile to their real
// paths under /etc/ppp, for the driver that checks them with pppd and chat
// in a private mount namespace. Refuses to run in the machine's own.
// Usage: network_ppp_write PROFILE [--remove]
#include "ppp_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string ns_of(const char *pid) {
    char path[64], buf[128];
    snprintf(path, sizeof path, "/proc/%s/ns/mnt", pid);
    ssize_t n = readlink(path, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

int main(int argc, char **argv) {
    // The driver records the namespace it was started in before it
    // unshares (tests/private-ns.sh); this one must be another.
    const char *outer = getenv("PRIVATE_NS_OUTER_MNT");
    std::string own = ns_of("self");
    if (own.empty() || !outer || !*outer || own == outer) {
        fprintf(stderr, "network_ppp_write: refusing to write /etc/ppp outside a private "
                        "mount namespace\n");
        return 2;
    }
    if (argc < 2) return 2;
    SettingsMap profile;
    if (settings_load(argv[1], profile) != 0) {
        perror(argv[1]);
        return 2;
    }
    std::string message;
    int rc = write_ppp_files(profile, message);
    if (rc != 0) printf("%s\n", message.c_str());
    if (argc > 2 && strcmp(argv[2], "--remove") == 0) remove_ppp_files();
    return rc == 0 ? 0 : 1;
}
