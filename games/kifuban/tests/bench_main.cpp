// bench_main.cpp - benchmark driver for bench/kifuban.sh.
// Usage: kifuban_bench make FILE NODES   a synthetic record of NODES nodes,
//                                        a branch of ten moves every ten
//        kifuban_bench main FILE [R [OUT]]  R times (default 1): load FILE
//                                        and replay its main line (first
//                                        children), as gnugo's loadsgf does,
//                                        and with OUT save the record there
//        kifuban_bench all FILE          load, replay every node, save again
//        kifuban_bench score DIR [N]     score N (default 1,000) random
//                                        positions; the first five go to
//                                        DIR/pos<i>.sgf
// Prints microseconds per node and per position.
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "game_info.h"
#include "game_node.h"
#include "go_window.h"

static double now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

static int random_move(Board &b, std::mt19937 &rng, int colour, int *prisoners, int *x, int *y) {
    int empty[361], n = 0;
    for (int i = 0; i < 19; i++)
        for (int j = 0; j < 19; j++)
            if (!b.stone[i][j]) empty[n++] = i * 19 + j;
    while (n > 0) {
        int k = (int)(rng() % n);
        *x = empty[k] / 19;
        *y = empty[k] % 19;
        int r = b.play(*x, *y, colour, prisoners, 1);
        if (r) return r;
        empty[k] = empty[--n];
    }
    return 0;
}

// Plays every node of the tree, depth first, taking moves back on the way up.
static long replay_all(Board &b, GameNode *root, long *refused) {
    struct Frame {
        GameNode *node, *next_child;
    };
    int pris[2] = {0, 0};
    long nodes = 0;
    std::vector<Frame> st;
    st.push_back({root, root->first_child});
    while (!st.empty()) {
        Frame &f = st.back();
        if (!f.next_child) {
            GameNode *n = f.node;
            if (n != root && !n->is_pass() && n->result)
                b.take_back(n->x, n->y, n->result, &pris[n->colour], 1);
            st.pop_back();
            continue;
        }
        GameNode *c = f.next_child;
        f.next_child = c->next_sibling;
        nodes++;
        if (c->is_pass()) {
            b.mark(0, 0, MARK_BLACK_PASS, 1);
        } else {
            int r = b.play(c->x, c->y, c->colour, &pris[c->colour], 1);
            c->result = r;
            if (!r) (*refused)++;
        }
        st.push_back({c, c->first_child});
    }
    return nodes;
}

// Loads path into *root; returns the seconds it took, -1 on failure.
static double load(const std::string &path, GameNode **root) {
    int size = 19, h = 0, komi = 0, half = 0, xs[9], ys[9];
    GameInfo reader(path.c_str());
    double t0 = now();
    *root = reader.load(&size, &h, &komi, &half, xs, ys);
    return *root ? now() - t0 : -1;
}

// A checksum of the move results, so that two builds can be compared.
static unsigned long result_sum(GameNode *root) {
    unsigned long sum = 0;
    std::vector<GameNode *> st{root};
    while (!st.empty()) {
        GameNode *n = st.back();
        st.pop_back();
        sum = sum * 31 + (unsigned)n->result;
        for (GameNode *c = n->first_child; c; c = c->next_sibling) st.push_back(c);
    }
    return sum;
}

static int make_record(const std::string &path, long want) {
    GoWindow win;
    Board b(&win, 5, 7);
    b.init(19, 10, 85, 8, 1);
    std::mt19937 rng(12345);
    long want_branches = want / 10;

    // A main line with a branch at (almost) every node, until the branches
    // hold want nodes together with the main line.
    GameNode *root = new GameNode(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *cur = root;
    int pris[2] = {0, 0};
    long made = 0, branched = 0;
    for (int i = 0; branched < want_branches; i++) {
        int colour = 1 - cur->colour, x, y;
        int r = random_move(b, rng, colour, &pris[colour], &x, &y);
        GameNode *main_node =
            r ? cur->append_move(x, y, colour, r, i % 50 == 0 ? "main line" : nullptr)
              : cur->append_move(0, 0, colour, RESULT_PASS, nullptr);
        if (!r) b.mark(0, 0, MARK_BLACK_PASS, 1);
        made++;
        // The branch starts with another move in place of this one.
        if (r) b.take_back(x, y, r, &pris[colour], 1);
        std::vector<GameNode *> line;
        GameNode *bn = cur;
        for (int k = 0; k == 0 || made < branched * 10L; k++) {
            int c = 1 - bn->colour, bx, by;
            int br = random_move(b, rng, c, &pris[c], &bx, &by);
            // The first branch move must differ from the main line's.
            for (int tries = 0; br && k == 0 && r && bx == x && by == y; tries++) {
                b.take_back(bx, by, br, &pris[c], 1);
                br = tries < 20 ? random_move(b, rng, c, &pris[c], &bx, &by) : 0;
            }
            if (!br) {
                if (k == 0) break;
                bn = bn->append_move(0, 0, c, RESULT_PASS, nullptr); // no legal move left
                b.mark(0, 0, MARK_BLACK_PASS, 1);
                made++;
                continue;
            }
            if (k == 0) branched++;
            GameNode *before = bn;
            bn = bn->append_move(bx, by, c, br, k == 0 ? "branch" : nullptr);
            if (before == cur) cur->selected = 0;
            line.push_back(bn);
            made++;
        }
        for (auto it = line.rbegin(); it != line.rend(); ++it)
            if (!(*it)->is_pass())
                b.take_back((*it)->x, (*it)->y, (*it)->result, &pris[(*it)->colour], 1);
        if (r) b.play(x, y, colour, &pris[colour], 1);
        cur = main_node;
    }
    GameInfo info(path.c_str());
    info.set(19, 0, 6, 1);
    double t0 = now();
    int ok = info.save(root, 1, nullptr, nullptr) == 1;
    double t_save = now() - t0;
    long mainline = 0;
    for (GameNode *n = root->first_child; n; n = n->first_child) mainline++;
    printf("record: %ld nodes, %ld on the main line, %ld branches; saved in %.3f us/node\n", made,
           mainline, branched, t_save / made * 1e6);
    GameNode::destroy_tree(root);
    return ok ? 0 : 1;
}

// rounds times: load path, replay its main line, save it to out unless
// empty, free the record.
static int main_line(const std::string &path, int rounds, const std::string &out) {
    GoWindow win;
    Board b(&win, 5, 7);
    double t_load = 0, t_replay = 0;
    for (int round = 0; round < rounds; round++) {
        GameNode *root;
        double t = load(path, &root);
        if (t < 0) return 1;
        t_load += t;
        b.init(19, 10, 85, 8, 1);
        int pris[2] = {0, 0};
        long moves = 0, refused = 0;
        double t0 = now();
        for (GameNode *n = root->first_child; n; n = n->first_child) {
            moves++;
            if (n->is_pass()) {
                b.mark(0, 0, MARK_BLACK_PASS, 1);
                continue;
            }
            int r = b.play(n->x, n->y, n->colour, &pris[n->colour], 1);
            n->result = r;
            if (!r) refused++;
        }
        t_replay += now() - t0;
        if (!out.empty()) {
            GameInfo writer(out.c_str());
            writer.set(19, 0, 6, 1);
            if (writer.save(root, 1, nullptr, nullptr) != 1) return 1;
        }
        if (round == rounds - 1)
            printf("main line: %ld moves (%ld refused), load %.3f ms, replay %.3f us/move, "
                   "results %lx\n",
                   moves, refused, t_load / rounds * 1e3, t_replay / rounds / moves * 1e6,
                   result_sum(root));
        GameNode::destroy_tree(root);
    }
    return 0;
}

static int all_nodes(const std::string &path) {
    GameNode *root;
    double t_load = load(path, &root);
    if (t_load < 0) return 1;
    GoWindow win;
    Board b(&win, 5, 7);
    b.init(19, 10, 85, 8, 1);
    long refused = 0;
    double t0 = now();
    long nodes = replay_all(b, root, &refused);
    double t_replay = now() - t0;
    GameInfo writer((path + ".out").c_str());
    writer.set(19, 0, 6, 1);
    t0 = now();
    writer.save(root, 1, nullptr, nullptr);
    double t_save = now() - t0;
    printf("all nodes: %ld (%ld refused), load %.3f us/node, replay %.3f us/node, save %.3f "
           "us/node, results %lx\n",
           nodes, refused, t_load / nodes * 1e6, t_replay / nodes * 1e6, t_save / nodes * 1e6,
           result_sum(root));
    GameNode::destroy_tree(root);
    return 0;
}

static int score_positions(const std::string &dir, int positions) {
    GoWindow win;
    Board b(&win, 5, 7);
    std::mt19937 rng(54321);
    // Random positions, about half the points filled.
    double t_score = 0;
    long total = 0;
    for (int p = 0; p < positions; p++) {
        b.init(19, 10, 85, 8, 1);
        int pp[2] = {0, 0};
        for (int m = 0; m < 180; m++) {
            int x, y, c = m & 1;
            random_move(b, rng, c, &pp[c], &x, &y);
        }
        if (p < 5) {
            char name[64];
            snprintf(name, sizeof name, "/pos%d.sgf", p);
            // Positions for the peer: the stones as setup properties.
            std::string s = "(;GM[1]FF[3]SZ[19]KM[6.5]";
            for (int c = 0; c < 2; c++) {
                s += c ? "AW" : "AB";
                for (int x = 0; x < 19; x++)
                    for (int y = 0; y < 19; y++)
                        if (b.stone[x][y] && b.colour[x][y] == c) {
                            s += '[';
                            s += (char)('a' + x);
                            s += (char)('a' + y);
                            s += ']';
                        }
            }
            s += ")\n";
            write_file_atomic(dir + name, s);
        }
        int black = pp[0], white = 6 + pp[1];
        double t0 = now();
        b.score(&black, &white);
        t_score += now() - t0;
        total += black - white;
    }
    printf("kifuban score:  %8.1f us/position (%d positions, checksum %ld)\n",
           positions ? t_score / positions * 1e6 : 0.0, positions, total);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 4 && !strcmp(argv[1], "make")) return make_record(argv[2], atol(argv[3]));
    if (argc >= 3 && argc <= 5 && !strcmp(argv[1], "main"))
        return main_line(argv[2], argc >= 4 ? atoi(argv[3]) : 1, argc == 5 ? argv[4] : "");
    if (argc == 3 && !strcmp(argv[1], "all")) return all_nodes(argv[2]);
    if ((argc == 3 || argc == 4) && !strcmp(argv[1], "score"))
        return score_positions(argv[2], argc == 4 ? atoi(argv[3]) : 1000);
    fprintf(stderr, "Usage: kifuban_bench make FILE NODES | main FILE [R [OUT]] | all FILE | "
                    "score DIR [N]\n");
    return 2;
}
