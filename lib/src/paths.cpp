// paths.cpp - the home folder.
#include <orglib/paths.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

// An empty HOME counts as unset; the password database is asked next.
std::string home_dir() {
    const char *home = getenv("HOME");
    if (home && *home) return home;
    struct passwd *pw = getpwuid(getuid());
    if (pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "";
}

std::string home_path(const char *rel) {
    std::string home = home_dir();
    if (home.empty()) return "";
    return home + "/" + rel;
}

std::string expand_tilde(const std::string &path) {
    if (path == "~") return home_dir();
    // compare stops at the end of a shorter path, so "" and "x" come back unchanged, as does
    // "~user/a".
    if (path.compare(0, 2, "~/") != 0) return path;
    std::string home = home_dir();
    if (home.empty()) return path;
    // substr(1) keeps the slash.
    return home + path.substr(1);
}
