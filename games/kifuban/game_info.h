// game_info.h - game information (size, handicap, komi, names, file name) and the SGF
// FF[3] files of a game record.
#ifndef KIFUBAN_GAME_INFO_H
#define KIFUBAN_GAME_INFO_H

#include <string>

class GameNode;

// The default files, tried in this order when a game has no file of its own.
extern const char *const DEFAULT_FILES[3];

struct SgfResult {
    GameNode *root; // owned by the caller (GameNode::destroy_tree); NULL on error
    int size;
    int handicap; // number of handicap stones read (0..9)
    int komi;     // whole points
    int half_point;
    int xs[9], ys[9];  // handicap stones
    const char *error; // message when root is NULL
};

class GameInfo {
  public:
    int size;
    int handicap;
    int komi;
    unsigned char half_point;
    std::string file_name;
    std::string white_name; // at most 80 characters
    std::string black_name;
    std::string game_name; // at most 83 characters

    // What a loaded file holds that the recorder does not use itself, kept
    // so that a save gives it back byte for byte (all empty for a new game):
    std::string date_values;  // the values of DT, "[2001-03-07]"; empty: today
    std::string rules_values; // the values of RU; empty: "[Chinese]"
    std::string root_props;   // every other root property as read, one a line
                              // (an 'x' before a name the reader would take
                              // for one of its own)
    std::string other_games;  // the text after the first game when it holds
                              // more games; written after ours

    explicit GameInfo(const char *file_name);

    void set(int size, int handicap, int komi, int half_point);
    const std::string &name() const { return file_name; }

    // Writes the record. Returns 1 when written, 0 when a default file already
    // exists and the save was not confirmed (file_name then names that file),
    // -1 when the record could not be written (reported on standard error;
    // the old file, if any, is left as it was).
    int save(GameNode *root, int confirmed, const int *xs, const int *ys);

    // Reads file_name. Returns the root (owned by the caller) or NULL when the
    // file cannot be opened. size goes in as the value used without SZ and,
    // like the others, comes out. A malformed file ends the program with its
    // message and status 1.
    GameNode *load(int *size, int *handicap, int *komi, int *half_point, int *xs, int *ys);

    // The whole file text for root with the given date; no I/O.
    std::string sgf_text(GameNode *root, const int *xs, const int *ys, int year, int month,
                         int day) const;
    // Parses SGF text. Defaults: size_in, komi_in/half_in when the file has no
    // SZ/KM. Sets the names found. On a malformed text returns root NULL and
    // the message in error.
    SgfResult parse(const char *text, size_t len, int size_in, int komi_in, int half_in);

  private:
    // Splits the root node's text (after its ';') into the kept fields
    // above and its comment.
    void scan_root(const char *text, size_t len, std::string *comment, bool *has_comment);
    // Adds a property to root_props, written so that the next load passes
    // over it.
    void keep_root_property(std::string prop);
};

// Number of saves until the next "~" copy (process-wide, 3 at start).
extern int backup_countdown;

// The text of one node as the writer puts it ("; B[pd]\n" and so on).
std::string node_text(const GameNode *node);

// Writes data to path through a temporary file renamed over it.
// Returns 0 on success, 1 when the temporary file could not be created
// (nothing changed), -1 when writing, closing or renaming failed (reported).
int write_file_atomic(const std::string &path, const std::string &data);

#endif
