// game_info.cpp - the game's info and its game file: saving with default names and backups,
// loading (the SGF text itself is sgf.cpp's).
#include "game_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game_node.h"
#include <orglib/files.h>
#include <orglib/msg.h>

const char *const DEFAULT_FILES[3] = {"gogames/kifuban.sgf", "kifuban.sgf",
                                      "/home/default/kifuban.sgf"};

int backup_countdown = 3;

// Names are kept to what the device's fixed fields held.
static const size_t NAME_MAX_LEN = 80;

GameInfo::GameInfo(const char *name)
    : size(19), handicap(0), komi(0), half_point(0), file_name(name ? name : ""),
      white_name("White"), black_name("Black") {
    game_name = white_name + " (W) vs. " + black_name + "(B)";
}

void GameInfo::set(int s, int h, int k, int half) {
    size = s;
    handicap = h;
    komi = k;
    half_point = (unsigned char)half;
}

int write_file_atomic(const std::string &path, const std::string &data) {
    // A game file reached through a symbolic link is rewritten where the link
    // points; an existing file keeps its permissions. The temporary file has
    // a short name of its own, so a long game file name still gets one, and
    // what a killed save left behind goes at the next save.
    ReplaceFile rf;
    if (replace_begin(&rf, path.c_str(), 0666, REPLACE_KEEP_MODE | REPLACE_FOLLOW_LINK) < 0)
        return 1;
    if (write_all(rf.fd, data.data(), data.size()) < 0) {
        int err = errno;
        replace_abort(&rf);
        msg_errno(err, "Could not write %s", path.c_str());
        return -1;
    }
    if (replace_commit(&rf) < 0) {
        msg_perror("Could not write %s", path.c_str());
        return -1;
    }
    return 0;
}

static bool is_default(const std::string &name) {
    for (const char *d : DEFAULT_FILES)
        if (name == d) return true;
    return false;
}

int GameInfo::save(GameNode *root, int confirmed, const int *xs, const int *ys) {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    std::string text = sgf_text(root, xs, ys, tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);

    bool own = false;
    int r = 1;
    if ((confirmed && !file_name.empty()) || (!confirmed && !is_default(file_name))) {
        r = file_name.empty() ? 1 : write_file_atomic(file_name, text);
        if (r < 0) return -1;
        own = r == 0;
    }
    if (!own) {
        bool written = false;
        for (const char *d : DEFAULT_FILES) {
            if (access(d, F_OK) == 0) {
                file_name = d;
                if (!confirmed) return 0;
                r = write_file_atomic(d, text);
                if (r != 0) {
                    if (r > 0) msg_error("Bad file error!!");
                    return -1;
                }
                own = true; // the file name now names it
                written = true;
                break;
            }
            r = write_file_atomic(d, text);
            if (r < 0) return -1;
            if (r == 0) {
                written = true;
                break;
            }
        }
        if (!written) {
            msg_error("Could not open file!");
            return -1;
        }
    }
    backup_countdown--;
    if (backup_countdown <= 0 && confirmed && own) {
        backup_countdown = 3;
        if (write_file_atomic(file_name + "~", text) > 0)
            msg_errno(errno, "Could not write %s", (file_name + "~").c_str());
    }
    return 1;
}

GameNode *GameInfo::load(int *size_io, int *handicap_out, int *komi_io, int *half_io, int *xs,
                         int *ys) {
    size = *size_io;
    if (file_name.empty()) {
        msg_error("Bad filename error!");
        exit(1);
    }
    FILE *f = fopen(file_name.c_str(), "rb");
    if (!f) return nullptr;
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    fclose(f);
    SgfResult res = parse(data.data(), data.size(), *size_io, *komi_io, *half_io);
    if (!res.root) {
        msg_error("%s", res.error ? res.error : "Bad input file!\n");
        exit(1);
    }
    *size_io = res.size;
    *handicap_out = res.handicap;
    *komi_io = res.komi;
    *half_io = res.half_point;
    for (int i = 0; i < res.handicap; i++) {
        xs[i] = res.xs[i];
        ys[i] = res.ys[i];
    }
    return res.root;
}
