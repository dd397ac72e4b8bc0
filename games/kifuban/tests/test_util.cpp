// test_util.cpp - helpers shared by the recorder's tests.
#include "test_util.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "board.h"
#include "game_info.h"
#include "game_node.h"

static void node_str(const GameNode *n, std::string &s) {
    s += n->colour == 0 ? "B[" : "W[";
    if (!n->is_pass()) {
        s += (char)('a' + n->x);
        s += (char)('a' + n->y);
    }
    s += "]";
    if (n->comment) s += std::string("{") + n->comment + "}";
}

// Iterative, since the deep-record tests build lines of 200,000 moves.
std::string tree_string(const GameNode *root) {
    struct Item {
        const GameNode *parent; // write the children of parent
        const GameNode *next;   // next sibling to open when closing, or NULL
        int index;
        bool close;
    };
    std::string s;
    std::vector<Item> st;
    st.push_back({root, nullptr, 0, false});
    while (!st.empty()) {
        Item it = st.back();
        st.pop_back();
        const GameNode *p = it.parent;
        if (it.close) {
            s += ")";
            if (!it.next) continue;
            s += "(";
            if (it.index == p->selected) s += "*";
            node_str(it.next, s);
            // The closing entry goes on the stack first, so the whole subtree of the opened
            // variation is written before its parenthesis. For B[aa] with children W[bb] and
            // W[ff], the text grows as B[aa], (*W[bb], )(W[ff] and ).
            st.push_back({p, it.next->next_sibling, it.index + 1, true});
            st.push_back({it.next, nullptr, 0, false});
            continue;
        }
        while (p->first_child && !p->first_child->next_sibling) {
            node_str(p->first_child, s);
            p = p->first_child;
        }
        const GameNode *first = p->first_child;
        if (!first) continue;
        s += "(";
        if (p->selected == 0) s += "*";
        node_str(first, s);
        st.push_back({p, first->next_sibling, 1, true});
        st.push_back({first, nullptr, 0, false});
    }
    return s;
}

int replay_line(Board &b, GameNode *root, bool selected, int *black, int *white) {
    int refused = 0;
    for (GameNode *n = root; n;) {
        GameNode *c = selected ? n->selected_child() : n->first_child;
        if (!c) break;
        // A pass is marked on the board and not played, so it is never counted as refused. A
        // refused move keeps its old result and the replay goes on with its child.
        if (c->is_pass()) {
            b.mark(0, 0, MARK_BLACK_PASS, 1);
        } else {
            int r = b.play(c->x, c->y, c->colour, c->colour ? white : black, 1);
            if (r)
                c->result = r;
            else
                refused++;
        }
        n = c;
    }
    return refused;
}

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

namespace {

struct Loaded {
    GameInfo info{"x.sgf"};
    SgfResult res;
    std::string saved, tree, fields;
    explicit Loaded(const std::string &text) {
        res = info.parse(text.data(), text.size(), 19, 5, 1);
        if (!res.root) return;
        info.set(res.size, res.handicap, res.komi, res.half_point);
        saved = info.sgf_text(res.root, res.xs, res.ys, 2001, 3, 7);
        tree = tree_string(res.root);
        fields = "size " + std::to_string(res.size) + ", komi " + std::to_string(res.komi) +
                 (res.half_point ? ".5" : "") + ", names " + info.white_name + "/" +
                 info.black_name + "/" + info.game_name + ", stones";
        for (int i = 0; i < res.handicap; i++)
            fields += " " + std::to_string(res.xs[i]) + "," + std::to_string(res.ys[i]);
    }
    ~Loaded() { GameNode::destroy_tree(res.root); }
};

} // namespace

std::string reload_difference(const std::string &text) {
    Loaded first(text);
    if (!first.res.root) return "";
    Loaded again(first.saved);
    if (!again.res.root) return "saved:\n" + first.saved + "\nreads as: " + again.res.error;
    if (again.fields != first.fields)
        return "read: " + first.fields + "\nread again: " + again.fields;
    if (again.tree != first.tree) return "tree: " + first.tree + "\nread again: " + again.tree;
    if (again.saved != first.saved)
        return "saved:\n" + first.saved + "\nsaved again:\n" + again.saved;
    return "";
}
