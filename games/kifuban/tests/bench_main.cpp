// Benchmark driver: builds a synthetic record of 50,000 nodes with 5,000
// branches, saves, loads and replays it, and scores random 19x19
// positions. Prints microseconds per node and per position.
// Usage: kifuban_bench DIR  (the record is left in DIR/bench.sgf)
#include <sys/time.h>

#include <cstdio>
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

int main(int argc, char **argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    std::string path = dir + "/bench.sgf";
    GoWindow win;
    Board b(&win, 5, 7);
    b.init(19, 10, 85, 8, 1);
    std::mt19937 rng(12345);

    // A main line with a branch at (almost) every node, until 5,000 branches
    // hold 50,000 nodes together with the main line.
    GameNode *root = new GameNode(-1, -1, 1, 1, nullptr, nullptr);
    GameNode *cur = root;
    int pris[2] = {0, 0};
    long made = 0, branched = 0;
    for (int i = 0; branched < 5000; i++) {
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
    if (info.save(root, 1, nullptr, nullptr) != 1) return 1;
    double t_save = now() - t0;

    int size = 19, h = 0, komi = 0, half = 0, xs[9], ys[9];
    GameInfo reader(path.c_str());
    t0 = now();
    GameNode *loaded = reader.load(&size, &h, &komi, &half, xs, ys);
    double t_load = now() - t0;
    if (!loaded) return 1;

    b.init(19, 10, 85, 8, 1);
    long refused = 0;
    t0 = now();
    long nodes = replay_all(b, loaded, &refused);
    double t_replay = now() - t0;

    GameInfo writer((dir + "/bench-out.sgf").c_str());
    writer.set(19, 0, 6, 1);
    t0 = now();
    writer.save(loaded, 1, nullptr, nullptr);
    double t_save2 = now() - t0;
    long branches = 0;
    for (GameNode *n = root; n; n = n->first_child)
        if (n->first_child && n->first_child->next_sibling) branches++;
    printf("record: %ld nodes built, %ld branches, %ld read, %ld refused on replay\n", made,
           branches, nodes, refused);
    GameNode::destroy_tree(loaded);
    GameNode::destroy_tree(root);
    printf("kifuban save:   %8.3f us/node (%.3f s)\n", t_save / nodes * 1e6, t_save);
    printf("kifuban load:   %8.3f us/node (%.3f s)\n", t_load / nodes * 1e6, t_load);
    printf("kifuban replay: %8.3f us/node (%.3f s)\n", t_replay / nodes * 1e6, t_replay);
    printf("kifuban resave: %8.3f us/node (%.3f s)\n", t_save2 / nodes * 1e6, t_save2);

    // 1,000 random positions, about half the points filled.
    const int positions = 1000;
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
        t0 = now();
        b.score(&black, &white);
        t_score += now() - t0;
        total += black - white;
    }
    printf("kifuban score:  %8.1f us/position (%d positions, checksum %ld)\n",
           t_score / positions * 1e6, positions, total);
    return 0;
}
