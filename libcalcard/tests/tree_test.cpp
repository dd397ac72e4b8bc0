// tree_test.cpp - object tree, names, property table, wide strings and the dump.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>

#include "helpers.h"
#include "test_support.h"

using namespace calcard_test;

namespace {

// Collects the names in ring order, repeats included, so tests can compare order and content in
// one check. An object without properties gives an empty vector.
std::vector<std::string> ring_names(const vobject *obj) {
    std::vector<std::string> names;
    vobject_iter it;
    vobject_iter_init(&it, obj);
    while (vobject_iter_more(&it)) names.push_back(vobject_name(vobject_iter_next(&it)));
    return names;
}

} // namespace

TEST(Tree, RingKeepsOrderAndIteratesOnce) {
    vobject *o = vobject_new("VCARD");
    vobject_iter it;
    vobject_iter_init(&it, o);
    // An empty ring must end the loop before its first step, and a further call to next gives NULL
    // instead of an error.
    EXPECT_FALSE(vobject_iter_more(&it));
    EXPECT_EQ(vobject_iter_next(&it), nullptr);

    vobject_add_prop(o, "A");
    vobject_add_prop(o, "B");
    vobject *c = vobject_add_prop(o, "C");
    EXPECT_EQ(ring_names(o), (std::vector<std::string>{"A", "B", "C"}));
    // A used iterator can be set up again; the new walk starts at the first property, A.
    vobject_iter_init(&it, o);
    vobject *first = vobject_iter_next(&it);
    EXPECT_STREQ(vobject_name(first), "A");
    // The link form starts from the last member that the word holds.
    vobject *last = c;
    vobject_iter_init_link(&it, &last);
    std::vector<std::string> names;
    while (vobject_iter_more(&it)) names.push_back(vobject_name(vobject_iter_next(&it)));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(vobject_iter_next(&it), nullptr);
    // A word holding NULL stands for an empty ring.
    vobject *none = nullptr;
    vobject_iter_init_link(&it, &none);
    EXPECT_FALSE(vobject_iter_more(&it));
    // Lookup ignores case, so "c" finds the property added as "C".
    EXPECT_EQ(vobject_find_prop(o, "c"), c);
    EXPECT_EQ(vobject_find_prop(o, "D"), nullptr);
    vobject_free(o);
    vobject_clear_names();
}

TEST(Tree, NamesAreSharedAndCounted) {
    vobject *a = vobject_new("VCALENDAR");
    vobject *b = vobject_new("VCALENDAR");
    // EXPECT_EQ on two char pointers compares addresses, not characters: both nodes must point at
    // the one stored name.
    EXPECT_EQ(vobject_name(a), vobject_name(b));
    // Interning holds a third use; releasing it leaves the nodes' two.
    // The first byte adds nothing to the hash, so this spelling meets the
    // entry.
    const char *n = name_intern("vCALENDAR");
    EXPECT_EQ(n, vobject_name(a));
    name_release(n);
    // This drops one of the two remaining uses. The stored name has to outlive it, because b still
    // points at it.
    vobject_free(a);
    EXPECT_STREQ(vobject_name(b), "VCALENDAR");
    vobject_free(b);
    // The entry is gone: releasing again is ignored.
    name_release("VCALENDAR");
    name_release("never interned");
}

TEST(Tree, SpellingsInOneBucketShareAnEntry) {
    // The first byte adds nothing to the hash, so tel and Tel meet; TEL
    // lands elsewhere and becomes an entry of its own.
    const char *lower = name_intern("tel");
    const char *title = name_intern("Tel");
    const char *upper = name_intern("TEL");
    EXPECT_EQ(lower, title);
    EXPECT_NE(lower, upper);
    EXPECT_STREQ(upper, "TEL");
    // High bytes (negative as signed) and very long names hash without
    // overflow faults.
    std::string longname(100000, '\x7f');
    longname += "\xff\x80";
    const char *l = name_intern(longname.c_str());
    // Interning the same name again returns the same entry and counts a second use, hence the two
    // releases that follow.
    EXPECT_EQ(name_intern(longname.c_str()), l);
    name_release(l);
    name_release(l);
    // The three tel spellings above are never released one by one; clearing the table disposes of
    // their entries.
    vobject_clear_names();
}

TEST(Tree, CanonicalNames) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"tel", "TEL"},         {"qp", "QUOTED-PRINTABLE"}, {"cid", "CONTENT-ID"},
        {"x-mine", "x-mine"},   {"grouping", "Grouping"},   {"ext add", "EXT ADD"},
        {"ibmmail", "IBMMail"},
    };
    // Known names come back in the table's spelling, whatever the case of the input, and short
    // forms such as qp are expanded. An unknown name such as x-mine is returned as it was given.
    // The result is a counted use that the caller must release.
    for (auto &c : cases) {
        const char *n = prop_canonical_name(c.in);
        EXPECT_STREQ(n, c.out) << c.in;
        name_release(n);
    }
    const prop_info *row = prop_lookup("adr");
    ASSERT_NE(row, nullptr);
    // Fields are listed in the order in which they stand on the line, counted from 0, so index 1
    // is the second place of ADR.
    EXPECT_STREQ(row->fields[1], "EXT ADD");
    // The whole flag word is compared, so a row that gained a second flag would fail here too.
    EXPECT_EQ(prop_lookup("VTODO")->flags, (unsigned)PROP_BLOCK);
    EXPECT_EQ(prop_lookup("datasize")->flags, (unsigned)PROP_INTERNAL);
    EXPECT_EQ(prop_lookup("TEL")->flags, 0u);
    EXPECT_EQ(prop_lookup("nothing"), nullptr);
    vobject_clear_names();
}

TEST(Tree, GroupProperty) {
    vobject *card = vobject_new("VCARD");
    // The part after the last dot names the property and the parts before it become groups. The
    // nearest group is the direct child and outer ones nest below it: home.work.tel gives TEL,
    // then WORK, then HOME under WORK.
    vobject *tel = vobject_add_group_prop(card, "home.work.tel");
    EXPECT_STREQ(vobject_name(tel), "TEL");
    EXPECT_EQ(dump(card), "VCARD\n"
                          "    TEL\n"
                          "        Grouping=\"WORK\"\n"
                          "            Grouping=\"HOME\"\n");
    // An empty part gives an empty text.
    vobject *x = vobject_add_group_prop(card, ".x");
    EXPECT_STREQ(vobject_text(vobject_find_prop(x, "Grouping")), "");
    vobject_free(card);
    vobject_clear_names();
}

TEST(Tree, WideStrings) {
    size_t size = 0;
    uint32_t *w = text_to_wide("a\r\nb", &size);
    // A carriage return maps to 0x2029 and a line feed to 0x2028. The size is in bytes and
    // includes the terminator, 5 units of 4 bytes = 20, while wide_length counts the 4 units
    // before it.
    const uint32_t expect[] = {0x61, 0x2029, 0x2028, 0x62, 0};
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(memcmp(w, expect, sizeof expect), 0);
    EXPECT_EQ(wide_length(w), 4u);
    char *t = wide_to_text(w);
    EXPECT_STREQ(t, "a\r\nb");
    free(t);
    free(w);
    // Only the low byte of each unit survives the way back: 0x141 becomes 0x41, which is 'A', and
    // 0xff stays a single high byte.
    const uint32_t odd[] = {0x141, 0xff, 0};
    t = wide_to_text(odd);
    EXPECT_STREQ(t, "A\xff");
    free(t);
    // Not a wide value: an empty text, never a crash.
    t = wide_to_text(nullptr);
    EXPECT_STREQ(t, "");
    free(t);
}

TEST(Tree, GettersCheckTheKind) {
    vobject *p = vobject_new("DESCRIPTION");
    EXPECT_EQ(vobject_kind(p), VALUE_NONE);
    EXPECT_EQ(vobject_wide(p), nullptr);
    EXPECT_EQ(vobject_text(p), nullptr);
    // Each getter answers only for its own kind. After this call the wide and raw getters give
    // NULL and the unsigned long getter gives 0, although a number is stored.
    vobject_set_uint(p, 7);
    EXPECT_EQ(vobject_wide(p), nullptr);
    EXPECT_EQ(vobject_raw(p), nullptr);
    EXPECT_EQ(vobject_uint(p), 7u);
    EXPECT_EQ(vobject_ulong(p), 0ul);
    vobject_set_text(p, "x");
    EXPECT_EQ(vobject_wide(p), nullptr);
    EXPECT_STREQ(vobject_text(p), "x");
    vobject_free(p);
    vobject_clear_names();
}

TEST(Tree, RawValuesAndTheirSize) {
    vobject *p = vobject_new("PHOTO");
    vobject_set_raw(p, "hello", 0); // a text, copied up to its NUL
    EXPECT_EQ(vobject_ulong(vobject_find_prop(p, "DATASIZE")), 5ul);
    EXPECT_EQ(memcmp(vobject_raw(p), "hello", 5), 0);
    // A second block replaces the first and its size; one DATASIZE stays.
    vobject_set_raw(p, "\x01\x02\x03", 3);
    EXPECT_EQ(vobject_ulong(vobject_find_prop(p, "DATASIZE")), 3ul);
    EXPECT_EQ(ring_names(p), (std::vector<std::string>{"DATASIZE"}));
    // The take form keeps the caller's block instead of copying it, which the address check below
    // proves. The block must come from malloc, and the test must not free it, since it now belongs
    // to the object.
    void *block = malloc(2);
    memcpy(block, "ab", 2);
    vobject_set_raw_take(p, block, 2);
    EXPECT_EQ(vobject_ulong(vobject_find_prop(p, "DATASIZE")), 2ul);
    EXPECT_EQ(vobject_raw(p), block);
    vobject *q = vobject_add_prop_raw(p, "X", "abc", 3);
    EXPECT_EQ(vobject_kind(q), VALUE_RAW);
    vobject_free(p);
    vobject_clear_names();
}

TEST(Tree, ListAppend) {
    vobject *head = nullptr;
    // Appending to a NULL head makes the new object the head; later appends go to the end and
    // leave the head alone. The next pointer of the last object is NULL.
    vobject_list_append(&head, vobject_new("VCARD"));
    vobject_list_append(&head, vobject_new("VCALENDAR"));
    EXPECT_STREQ(vobject_name(head), "VCARD");
    EXPECT_STREQ(vobject_name(vobject_list_next(head)), "VCALENDAR");
    EXPECT_EQ(vobject_list_next(vobject_list_next(head)), nullptr);
    vobject_list_free(head);
    vobject_clear_names();
}

TEST(Dump, Format) {
    vobject *o = vobject_new("VTODO");
    // The dump indents each level by four spaces. A line feed inside a text continues two levels
    // deeper than the property, here at column 12, so it cannot be taken for a property line.
    vobject_add_prop_text(o, "DESCRIPTION", "a\nb");
    vobject_set_uint(vobject_add_prop(o, "N1"), 5);
    vobject_set_ulong(vobject_add_prop(o, "N2"), 6);
    vobject_set_raw(vobject_add_prop(o, "R"), "xy", 2);
    vobject *nest = vobject_add_prop(o, "O");
    vobject *inner = vobject_new("IN");
    vobject_add_prop(inner, "M");
    // The nested object now belongs to the property, so only o is freed below. The dump prints it
    // one level under its property and ends it with an empty line.
    vobject_set_object(nest, inner);
    EXPECT_EQ(dump(o), "VTODO\n"
                       "    DESCRIPTION=\"a\n"
                       "            b\"\n"
                       "    N1=5\n"
                       "    N2=6\n"
                       "    R=[raw data]\n"
                       "        DATASIZE=2\n"
                       "    O=[vobject]\n"
                       "        IN\n"
                       "            M\n"
                       "\n");
    FILE *f = fopen("/dev/null", "w");
    vobject_print(f, nullptr);
    fclose(f);
    vobject_free(o);
    vobject_clear_names();
}

TEST(Dump, NullObject) {
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    vobject_print(f, nullptr);
    // The memory stream sets text and size for good only when it is flushed or closed, so the
    // close must come before the check.
    fclose(f);
    EXPECT_STREQ(text, "[NULL]\n");
    free(text);
}

class DumpFiles : public TempDirTest {};

TEST_F(DumpFiles, FilesAreWrittenOrSkipped) {
    std::string path = dir + "/dump.txt";
    vobject *o = vobject_new("VCARD");
    vobject_list_print_file(path.c_str(), o);
    // The directory does not exist, so the file cannot be opened; the call has to return without
    // printing or crashing.
    vobject_print_file((dir + "/missing/x").c_str(), o);
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // The zeroed buffer makes a failed read show up as an empty string rather than as stray stack
    // bytes.
    char line[32] = {0};
    fgets(line, sizeof line, f);
    fclose(f);
    EXPECT_STREQ(line, "VCARD\n");
    vobject_free(o);
    vobject_clear_names();
}

namespace {

// Runs fn on a thread with a small stack: unbounded recursion over a deep
// tree would overflow it.
void on_small_stack(void (*fn)(void *), void *arg) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    // A thread function takes one pointer, so the function and its argument travel together. The
    // struct lives on this stack frame and must stay there until the join below.
    struct call {
        void (*fn)(void *);
        void *arg;
    } c{fn, arg};
    pthread_t t;
    // ASSERT_EQ returns from the function on failure, so the join never sees a thread id that was
    // not set.
    ASSERT_EQ(pthread_create(
                  &t, &attr,
                  [](void *p) -> void * {
                      auto *c = static_cast<call *>(p);
                      c->fn(c->arg);
                      return nullptr;
                  },
                  &c),
              0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

// Builds a name with the given number of groups, for example g.g.TEL for 2.
std::string dotted(size_t dots) {
    std::string name;
    for (size_t i = 0; i < dots; i++) name += "g.";
    return name + "TEL";
}

} // namespace

TEST(Tree, DeepGroupChainsWithoutRecursion) {
    // Static, because a lambda passed as a plain function pointer cannot capture; the same holds
    // for card below.
    static std::string big;
    big = "BEGIN:VCARD\r\n" + dotted(200000) + ":1\r\nEND:VCARD\r\n";
    on_small_stack(
        [](void *) {
            vobject *list = vobject_parse_buffer(big.data(), big.size());
            EXPECT_NE(list, nullptr);
            vobject_list_free(list);
        },
        nullptr);
    static vobject *card;
    card = vobject_new("VCARD");
    // The chain is built on the normal stack, and only printing and freeing run on the small one.
    // Each level adds four spaces of indent, so output grows with the square of the depth: 20000
    // levels already print about 800 million spaces.
    vobject_add_group_prop(card, dotted(20000).c_str());
    on_small_stack(
        [](void *) {
            FILE *f = fopen("/dev/null", "w");
            vobject_print(f, card);
            fclose(f);
            vobject_free(card);
        },
        nullptr);
    vobject_clear_names();
}
