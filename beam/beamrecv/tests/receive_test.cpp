// The stored names of received objects.
#include "receive.h"
#include "test_support.h"

// Checks stored_name() against a table of plain names, paths and refused names, where "" means
// refused, and then that a 300-byte name is cut to MAX_STORED_NAME bytes.
TEST(Receive, StoredNames) {
    const struct {
        const char *name, *stored;
    } rows[] = {
        {"todo.vcs", "todo.vcs"},
        {"dir/sub/photo.jpg", "photo.jpg"},
        {"../x", "x"},
        {"/etc/passwd", "passwd"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"a/", ""},
        {"a/..", ""},
        {"...", "..."},
        {".hidden", ".hidden"},
    };
    for (const auto &r : rows) EXPECT_EQ(stored_name(r.name), r.stored) << r.name;
    EXPECT_EQ(stored_name(std::string(300, 'n')), std::string(MAX_STORED_NAME, 'n'));
}
