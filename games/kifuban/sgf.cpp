// sgf.cpp - SGF FF[3] text of a game record: the writer, and the reader of the root
// (parse_root) and of the moves with their variations (parse_moves).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game_info.h"
#include "game_node.h"

// A name read from a file keeps at most what the device's fields held.
static const size_t NAME_READ_MAX = 79;

// ---- writing ----

static void append_escaped(std::string &out, const std::string &text) {
    for (char c : text) {
        if (c == ']' || c == '\\') out += '\\';
        out += c;
    }
}

// A comment value, on lines of its own. The reader skips blanks at its
// start and takes a CR before its last line end for part of that line end,
// so a comment's own blank at the start and CR at the end are escaped.
static void append_comment(std::string &out, const char *text) {
    std::string t = text;
    out += "C[\n";
    if (!t.empty() && strchr(" \t\r\n", t[0])) out += '\\';
    if (!t.empty() && t.back() == '\r') {
        t.pop_back();
        append_escaped(out, t);
        out += t.empty() ? "\r" : "\\\r";
    } else {
        append_escaped(out, t);
    }
    out += "\n]";
}

std::string node_text(const GameNode *n) {
    std::string s = ";";
    s += n->colour == 0 ? 'B' : 'W';
    s += '[';
    if (!n->is_pass() && n->x >= 0 && n->y >= 0) {
        s += (char)('a' + n->x);
        s += (char)('a' + n->y);
    }
    s += ']';
    if (n->comment) {
        append_comment(s, n->comment);
    } else {
        s += "\n";
    }
    return s;
}

// Writes the chain starting at first the way the record nests variations:
// a lone child follows its parent, siblings are each put in parentheses.
// An explicit stack keeps deep records off the call stack.
static void write_tree(std::string &out, GameNode *first) {
    struct Item {
        GameNode *node;
        bool close; // close the variation just written, then open node (if any)
    };
    std::vector<Item> stack;
    stack.push_back({first, false});
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        GameNode *n = it.node;
        if (it.close) {
            out += ")\n";
            if (!n) continue;
        } else {
            while (n && !n->next_sibling) {
                out += node_text(n);
                n = n->first_child;
            }
            if (!n) continue;
        }
        out += "(";
        out += node_text(n);
        stack.push_back({n->next_sibling, true});
        stack.push_back({n->first_child, false});
    }
}

std::string GameInfo::sgf_text(GameNode *root, const int *xs, const int *ys, int year, int month,
                               int day) const {
    std::string s =
        "(;GM[1]FF[3]RU" + (rules_values.empty() ? "[Chinese]" : rules_values) + "\nSZ[";
    s += std::to_string(size);
    s += "]HA[";
    s += (char)('0' + handicap % 10);
    s += "]KM[";
    s += (char)('0' + komi % 10);
    if (half_point) s += ".5";
    s += "]\nPW[";
    append_escaped(s, white_name);
    s += "]\nPB[";
    append_escaped(s, black_name);
    s += "]\nGN[";
    append_escaped(s, game_name);
    if (date_values.empty()) {
        char date[48];
        snprintf(date, sizeof date, "]\nDT[%d-%d-%d]\n", year, month, day);
        s += date;
    } else {
        s += "]\nDT" + date_values + "\n";
    }
    s += "SY[Kifuban 0.98e]\n";
    if (handicap > 0) {
        s += "AB";
        for (int i = 0; i < handicap && i < 9; i++) {
            s += '[';
            s += (char)('a' + xs[i]);
            s += (char)('a' + ys[i]);
            s += ']';
        }
        s += "\n";
    }
    if (root && root->comment) {
        append_comment(s, root->comment);
        s += "\n";
    }
    s += root_props;
    if (root) write_tree(s, root->first_child);
    s += ")\n";
    s += other_games;
    return s;
}

// ---- reading ----

namespace {

class Reader {
  public:
    Reader(const char *t, size_t n) : begin_(t), p_(t), end_(t + n) {}

    size_t pos() const { return (size_t)(p_ - begin_); }

    const char *error = nullptr;

    // Raw character, -1 at the end (or after an error).
    int get() {
        if (error || p_ >= end_) return -1;
        return (unsigned char)*p_++;
    }
    void unget() {
        if (!error) p_--;
    }
    // Next character that is not a blank or a line end.
    int next_char() {
        int c;
        do c = get();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
        return c;
    }
    int peek_char() {
        int c = next_char();
        if (c >= 0) unget();
        return c;
    }
    void fail(const char *msg) {
        if (!error) error = msg;
    }
    // Reads up to a c that is not escaped by a backslash.
    void skip_to(int c) {
        for (;;) {
            int ch = get();
            if (ch < 0) return fail("End of File reached unexpectedly!\n");
            if (ch == '\\') {
                if (get() < 0) return fail("End of File reached unexpectedly!\n");
                continue;
            }
            if (ch == c) return;
        }
    }
    // Reads up to one of the characters, skipping bracketed values.
    int skip_until(const char *set) {
        for (;;) {
            int ch = get();
            if (ch < 0) {
                fail("End of File reached unexpectedly!\n");
                return -1;
            }
            if (ch == '[') {
                skip_to(']');
                if (error) return -1;
                continue;
            }
            if (strchr(set, ch)) return ch;
        }
    }
    // A bracketed value's text after its '[', escapes resolved, up to the
    // closing ']'. Returns false at the end of the text.
    bool value(std::string &out) {
        for (;;) {
            int ch = get();
            if (ch < 0) return false;
            if (ch == '\\') {
                ch = get();
                if (ch < 0) return false;
            } else if (ch == ']') {
                return true;
            }
            out += (char)ch;
        }
    }

  private:
    const char *begin_, *p_, *end_;
};

bool is_letter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A property's name, from its first letter c up to the first character
// that is not a letter.
std::string read_name(Reader &r, int c) {
    std::string name(1, (char)c);
    for (;;) {
        int d = r.get();
        if (d < 0) return name;
        if (!is_letter(d)) {
            r.unget();
            return name;
        }
        name += (char)d;
    }
}

// The capitals of a name, which name the property (FF[3] allows lower-case
// letters around them).
std::string capitals(const std::string &name) {
    std::string upper;
    for (char c : name)
        if (c >= 'A' && c <= 'Z') upper += c;
    return upper;
}

// A name value: blanks are kept ("Lee Sedol"), line ends dropped (escaped
// ones too: a name is one line, and the writer does not escape them), at
// most 79 characters are kept and the rest of a longer value is skipped up
// to its closing ']'.
void read_text(Reader &r, std::string &field) {
    field.clear();
    for (;;) {
        int c = r.get();
        if (c < 0) return r.fail("Bad input file!\n");
        if (c == ']') return;
        if (c == '\\') {
            c = r.get();
            if (c < 0) return r.fail("Bad input file!\n");
        }
        if (c == '\n' || c == '\r') continue;
        if (field.size() < NAME_READ_MAX) field += (char)c;
    }
}

// Parses a one-digit komi with an optional fraction; false when the value is
// anything else.
bool parse_komi(const std::string &v, int *komi, int *half) {
    size_t i = 0;
    while (i < v.size() && v[i] == ' ') i++;
    size_t start = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') i++;
    if (i == start) return false;
    long whole = strtol(v.substr(start, i - start).c_str(), nullptr, 10);
    int h = 0;
    if (i < v.size() && v[i] == '.') {
        i++;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            if (v[i] != '0') h = 1;
            i++;
        }
    }
    while (i < v.size() && v[i] == ' ') i++;
    if (i != v.size() || whole > 9) return false;
    *komi = (int)whole;
    *half = h;
    return true;
}

// A value's text after its '[' with its blanks and line ends left out (a
// point or a number). Returns false at the end of the text.
bool packed_value(Reader &r, std::string &out) {
    std::string v;
    if (!r.value(v)) return false;
    out.clear();
    for (char c : v)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
    return true;
}

// Digits of a value up to its ']' (consumed); -1 for anything else.
int read_number(Reader &r) {
    std::string d;
    if (!packed_value(r, d)) {
        r.fail("End of File reached unexpectedly!\n");
        return -1;
    }
    if (d.empty() || d.size() > 4) return -1;
    for (char c : d)
        if (c < '0' || c > '9') return -1;
    return atoi(d.c_str());
}

struct NodeRead {
    int colour = -1; // -1: the node holds no move
    int x = -1, y = -1;
    bool pass = false;
    bool has_comment = false;
    std::string comment;
};

// A comment value after its '[': leading blanks and line ends are skipped;
// the line end the writer puts before the ']' is removed again.
void read_comment(Reader &r, std::string &out) {
    out.clear();
    size_t literal = 0; // characters up to the last escaped one
    int c = r.next_char();
    if (c < 0) return;
    r.unget();
    for (;;) {
        c = r.get();
        if (c < 0 || c == ']') break;
        if (c == '\\') {
            c = r.get();
            if (c < 0) break;
            literal = out.size() + 1;
        }
        out += (char)c;
    }
    // Only what was not escaped can be that line end.
    if (out.size() > literal && out.back() == '\n') {
        out.pop_back();
        if (out.size() > literal && out.back() == '\r') out.pop_back();
    }
}

// Reads one node's properties after its ';'. Returns the character that
// ended it (';', '(', ')') or -1 at the end of the text.
int read_node(Reader &r, NodeRead &n) {
    for (;;) {
        int c = r.next_char();
        if (c < 0) return -1;
        if (c == ';' || c == '(' || c == ')') return c;
        if (c == '[') {
            r.skip_to(']');
            continue;
        }
        if (!is_letter(c)) continue;
        std::string ident = read_name(r, c), upper = capitals(ident);
        char last = ident.back();
        bool is_move = n.colour < 0 && (upper == "B" || upper == "W" ||
                                        (upper.empty() && (ident == "b" || ident == "w")));
        bool is_comment = last == 'C' || last == 'c';
        bool first = true;
        while (r.peek_char() == '[') {
            r.next_char();
            if (is_move && first) {
                std::string pt;
                if (!packed_value(r, pt)) {
                    // a move cut off inside its point
                    r.fail("End of File reached unexpectedly!\n");
                    return -1;
                }
                n.colour = (upper.empty() ? ident[0] : upper[0]) == 'B' || ident == "b" ? 0 : 1;
                if (pt.empty()) {
                    n.pass = true;
                } else {
                    n.x = pt[0] - 'a';
                    n.y = pt.size() > 1 ? pt[1] - 'a' : -1;
                }
            } else if (is_comment) {
                read_comment(r, n.comment);
                n.has_comment = true;
            } else {
                r.skip_to(']');
            }
            if (r.error) return -1;
            first = false;
        }
    }
}

} // namespace

namespace {

// What the root's properties give the recorder.
struct Header {
    int size;
    int hcount = 0; // stones HA announced
    int stones = 0; // stones AB gave, on the board
    int xs[9], ys[9];
    int komi, half;
    std::string white, black, game;
    bool game_read = false, player_read = false;
    int taken = 0; // properties read as the recorder's own
};

int upper(int c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

// AB: only as many stones as HA announced are taken; points off the board
// are dropped and the handicap is what was actually read.
void read_stones(Reader &r, Header &h) {
    h.stones = 0;
    for (int i = 0; i < h.hcount; i++) {
        if (r.peek_char() != '[') return r.fail("HA <-> AB conflict in input file!\n");
        r.next_char();
        std::string pt;
        if (!packed_value(r, pt)) return r.fail("End of File reached unexpectedly!\n");
        if (pt.size() < 2) continue;
        int x = pt[0] - 'a', y = pt[1] - 'a';
        if (x < 0 || y < 0 || x >= h.size || y >= h.size) continue;
        h.xs[h.stones] = x;
        h.ys[h.stones] = y;
        h.stones++;
    }
}

void read_komi(Reader &r, Header &h) {
    if (r.next_char() != '[') return r.fail("KM without value for komi in input file!\n");
    std::string v;
    if (!r.value(v)) return r.fail("End of File reached unexpectedly!\n");
    parse_komi(v, &h.komi, &h.half);
}

// HA and SZ: a value that follows is the recorder's own, read next by
// read_number; false when none follows (nothing is read then).
bool take_number(Reader &r, Header &h) {
    if (r.peek_char() != '[') return false;
    r.next_char();
    h.taken++;
    return true;
}

// One of the recorder's own properties, named by its first two letters u
// and u2 (upper case). Returns true when the rest of the name is to be
// passed over, as the letters did not name one.
bool read_property(Reader &r, int u, int u2, Header &h) {
    switch (u) {
    case 'A':
        if (u2 != 'B') return true;
        h.taken++;
        read_stones(r, h);
        return false;
    case 'G':
        if (u2 != 'N' || r.next_char() != '[') return true;
        h.taken++;
        read_text(r, h.game);
        h.game_read = true;
        return false;
    case 'H': {
        if (u2 != 'A') return false;
        if (!take_number(r, h)) return true;
        int v = read_number(r);
        h.hcount = v < 0 ? 0 : v > 9 ? 9 : v;
        return false;
    }
    case 'K':
        if (u2 != 'M') return true;
        h.taken++;
        read_komi(r, h);
        return false;
    case 'P':
        if ((u2 != 'W' && u2 != 'B') || r.next_char() != '[') return true;
        h.taken++;
        read_text(r, u2 == 'W' ? h.white : h.black);
        h.player_read = true;
        return false;
    case 'S': {
        if (u2 != 'Z') return false;
        if (!take_number(r, h)) return true;
        int v = read_number(r);
        // The board has at most 19 lines; anything unusable is a 19 board.
        h.size = v >= 1 && v <= 19 ? v : 19;
        return false;
    }
    }
    return false;
}

// Reads the root node after its ';' the way the device's reader did: the
// letters A, G, H, K, P and S start a property of its own unless they follow
// another character of a name. Returns the character that ended the root
// (';', '(', ')') or -1 at the end of the text or on an error.
int parse_root(Reader &r, Header &h) {
    bool skipping = false;
    while (!r.error) {
        int c = r.next_char();
        if (c < 0 || c == ';' || c == '(' || c == ')') return c;
        if (c == '[') {
            r.skip_to(']');
            skipping = false;
            continue;
        }
        int u = upper(c);
        if (!strchr("AGHKPS", u)) {
            skipping = true;
            continue;
        }
        if (skipping) continue;
        int c2 = r.next_char();
        if (c2 >= 0 && !is_letter(c2)) r.unget();
        skipping = read_property(r, u, upper(c2), h);
    }
    return -1;
}

// Reads the moves after the root's end character end (';' or '(') into
// root; size is the board's. Returns where the game's text ends, npos when
// it ends with the text.
size_t parse_moves(Reader &r, GameNode *root, int end, int size) {
    // Variation contexts: nodes whose list of alternatives is being read.
    std::vector<GameNode *> vars;
    GameNode *parent = root;
    if (end == '(') {
        vars.push_back(root);
        r.skip_to(';');
    }
    while (!r.error) {
        NodeRead n;
        int c = read_node(r, n);
        if (r.error) break;
        if (n.colour >= 0) {
            const char *cm = n.has_comment ? n.comment.c_str() : nullptr;
            if (n.pass || n.x < 0 || n.y < 0 || n.x >= size || n.y >= size)
                parent = parent->append_move(-1, -1, n.colour, RESULT_PASS, cm);
            else
                parent = parent->append_move(n.x, n.y, n.colour, 1, cm);
        }
        if (c < 0) {
            // A record may end after a node without a move; a move must be
            // followed by the rest of the record.
            if (n.colour >= 0) r.fail("End of File reached unexpectedly!\n");
            break;
        }
        if (c == ';') continue;
        if (c == '(') {
            vars.push_back(parent);
            r.skip_to(';');
            continue;
        }
        // ')': this line of play ends; go on with the next alternative of the
        // innermost open variation list, closing lists that have ended.
        for (;;) {
            if (vars.empty()) return r.pos();
            int e = r.skip_until("()");
            if (e < 0) break;
            if (e == '(') {
                parent = vars.back();
                r.skip_to(';');
                break;
            }
            vars.pop_back();
        }
    }
    return std::string::npos;
}

// Whether the root reader, meeting a kept property where a save puts it
// (after a value, at the start of a line), passes over it: takes none of
// its own properties from its letters and finds no fault in it.
bool passed_over(const std::string &prop) {
    Reader r(prop.data(), prop.size());
    Header h;
    h.size = 19;
    h.komi = h.half = 0;
    parse_root(r, h);
    return !r.error && h.taken == 0;
}

} // namespace

void GameInfo::scan_root(const char *text, size_t len, std::string *comment, bool *has_comment) {
    // The root's properties one by one: a name, then its values.
    Reader r(text, len);
    for (;;) {
        int c = r.next_char();
        if (c < 0 || r.error) return;
        if (c == '[') {
            r.skip_to(']'); // a value without a name
            continue;
        }
        if (!is_letter(c)) continue;
        size_t start = r.pos() - 1;
        std::string upper = capitals(read_name(r, c));
        size_t values = std::string::npos, values_end = 0;
        while (r.peek_char() == '[') {
            r.next_char();
            if (values == std::string::npos) values = r.pos() - 1;
            if (upper == "C") {
                read_comment(r, *comment); // a later one replaces an earlier one
                *has_comment = true;
            } else {
                r.skip_to(']');
            }
            if (r.error) return;
            values_end = r.pos();
        }
        if (values == std::string::npos) continue;
        static const char *const own[] = {"GM", "FF", "SY", "SZ", "HA", "KM",
                                          "PW", "PB", "GN", "AB", "C"};
        bool ours = false;
        for (const char *o : own) ours = ours || upper == o;
        if (ours) continue;
        if (upper == "DT")
            date_values.assign(text + values, values_end - values);
        else if (upper == "RU")
            rules_values.assign(text + values, values_end - values);
        else
            keep_root_property(std::string(text + start, values_end - start));
    }
}

// The root reader reads a name by its first letters, and what comes before
// it decides whether it reads them at all: "ScKM" after a value is a komi
// to it, after a '"' nothing. A kept property the next load would read
// (wholly or in part) as one of the recorder's own gets an 'x' before its
// name: the capitals name a property, so it stays the same property, and
// the reader passes over it. What the first load took from it is in the
// recorder's own properties of the save.
void GameInfo::keep_root_property(std::string prop) {
    if (!passed_over(prop)) prop.insert(0, 1, 'x');
    root_props += prop;
    root_props += '\n';
}

SgfResult GameInfo::parse(const char *text, size_t len, int size_in, int komi_in, int half_in) {
    SgfResult res;
    memset(&res, 0, sizeof res);
    Reader r(text, len);
    date_values.clear();
    rules_values.clear();
    root_props.clear();
    other_games.clear();

    r.skip_to('(');
    r.skip_to(';');
    size_t header_start = r.pos();
    Header h;
    h.size = size_in;
    h.komi = komi_in;
    h.half = half_in;
    h.white = white_name;
    h.black = black_name;
    h.game = game_name;
    int end = parse_root(r, h);
    size_t header_end = end < 0 ? r.pos() : r.pos() - 1;
    size = h.size;
    white_name = h.white;
    black_name = h.black;
    game_name = h.game;

    // A size given after the stones may be smaller than the one they were
    // checked against.
    int stones = 0;
    for (int i = 0; i < h.stones; i++)
        if (h.xs[i] < size && h.ys[i] < size) {
            res.xs[stones] = h.xs[i];
            res.ys[stones] = h.ys[i];
            stones++;
        }

    // The players named but the game not: its name comes from theirs, cut
    // to what a read keeps, so that it reads back the same after a save.
    if (!r.error && h.player_read && !h.game_read)
        game_name = (white_name + " (W) vs. " + black_name + "(B)").substr(0, NAME_READ_MAX);

    GameNode *root = nullptr;
    if (!r.error) {
        std::string comment;
        bool has_comment = false;
        scan_root(text + header_start, header_end - header_start, &comment, &has_comment);
        root = new GameNode(0, 0, 1, 1, nullptr, has_comment ? comment.c_str() : nullptr);
        size_t game_end = end == ';' || end == '(' ? parse_moves(r, root, end, size) : r.pos();
        if (r.error) {
            GameNode::destroy_tree(root);
            root = nullptr;
        } else {
            root->select_longest();
            // More games after this one are kept, from the first that starts.
            if (game_end != std::string::npos) {
                size_t next = std::string(text + game_end, len - game_end).find('(');
                if (next != std::string::npos)
                    other_games.assign(text + game_end + next, len - game_end - next);
            }
        }
    }
    res.root = root;
    res.error = r.error;
    res.size = size;
    res.handicap = root ? stones : 0;
    handicap = res.handicap;
    res.komi = h.komi;
    res.half_point = h.half;
    return res;
}
