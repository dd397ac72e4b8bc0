// categories_test.cpp - category operations on a private HOME.
#include "categories.h"
#include "store.h"
#include "todo_home.h"

namespace {

using S = std::string;
using L = std::vector<CategoryEntry>;

// Drives the category operations against a real data file in a private home and checks the stored
// bytes as well as the results. Tests plant a category list with set_entries and raw item records
// with put_raw, call one operation, then read the list back through entries() or the record
// through raw_value. The inherited counter calls tells how often a change was announced, which
// separates a real write from a no-op or a refusal. Items point to a category by its id in their
// second byte, so deleting a category has to rewrite items too.
class CategoriesTest : public ListenedHome {
  protected:
    void set_entries(const L &list) {
        ASSERT_EQ(write_categories_text(categories_format(list)), 0);
    }
    L entries() { return categories_parse(read_categories_text()); }
    // Builds an item value: flag byte, category byte, priority 3, no due or completed date, empty
    // note and extra, then the summary and its NUL. The literals are split after \x1f because a
    // hex escape would otherwise swallow the digit that follows.
    static S item(uint8_t flags, uint8_t cat, const S &summary) {
        return S(1, char(flags)) + S(1, char(cat)) +
               B("3\x1f"
                 "0\x1f"
                 "0\x1f\x1f\x1f") +
               summary + S(1, '\0');
    }
    static std::vector<S> names(const L &list) {
        std::vector<S> v;
        for (const CategoryEntry &e : list) v.push_back(std::to_string(e.id) + ":" + e.name);
        return v;
    }
};

TEST_F(CategoriesTest, RecordBytes) {
    set_entries({{0, 0, 1, "Work"}});
    // The stored line starts with the id, although the id is the third member of the entry.
    EXPECT_EQ(raw_value(CATEGORIES_KEY), S("\x01\x00", 2) + "1,0,0,Work\n" + S(1, '\0'));
    EXPECT_EQ(calls, 0); // writing the record alone tells no one
}

TEST_F(CategoriesTest, AddTakesTheFirstFreeId) {
    // Id 2 belongs to a deleted entry but still counts as taken, so with 1, 2 and 4 in use the
    // first free id is 3. The new entry goes to the end of the list, not into id order.
    set_entries({{0, 0, 1, "a"}, {1, 1, 2, "b"}, {0, 0, 4, "d"}});
    EXPECT_EQ(set_category(255, "Home"), 0);
    L l = entries();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3].id, 3);
    EXPECT_EQ(l[3].name, "Home");
    EXPECT_EQ(l[3].deleted, 0);
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(set_category(255, ""), 0); // nothing to add
    EXPECT_EQ(entries().size(), 4u);
    EXPECT_EQ(calls, 1);
}

TEST_F(CategoriesTest, AddOnAnEmptyStore) {
    EXPECT_EQ(set_category(255, "First"), 0);
    EXPECT_EQ(names(list_categories()), (std::vector<S>{"1:First"}));
}

TEST_F(CategoriesTest, NoFreeId) {
    L full;
    // Fills ids 1 to 254, the odd ones as deleted entries, to show that a deleted id is not reused
    // even when nothing else is left. 255 cannot be given out because it is the argument that asks
    // for a new category.
    for (int i = 1; i <= 254; i++)
        full.push_back({0, uint8_t(i % 2), uint8_t(i), "c" + std::to_string(i)});
    set_entries(full);
    S before = raw_value(CATEGORIES_KEY);
    EXPECT_EQ(set_category(255, "one more"), 1);
    EXPECT_EQ(raw_value(CATEGORIES_KEY), before);
    EXPECT_EQ(calls, 0);
}

TEST_F(CategoriesTest, Rename) {
    // Two entries share id 2 and the deleted one comes first, so a rename that took the first
    // match would change the wrong entry.
    set_entries({{0, 1, 2, "old"}, {0, 0, 2, "Two"}, {0, 0, 3, "Three"}});
    EXPECT_EQ(set_category(2, "Deux"), 0); // the live entry of id 2
    L l = entries();
    EXPECT_EQ(l[0].name, "old");
    EXPECT_EQ(l[1].name, "Deux");
    EXPECT_EQ(l[1].modified, 1);
    EXPECT_EQ(set_category(3, ""), 0); // an empty name is accepted
    // Id 3 keeps its entry, but an entry with an empty name is left out of the list.
    EXPECT_EQ(names(list_categories()), (std::vector<S>{"2:Deux"}));

    S before = raw_value(CATEGORIES_KEY);
    EXPECT_EQ(set_category(9, "none"), -1);
    EXPECT_EQ(raw_value(CATEGORIES_KEY), before);
    EXPECT_EQ(calls, 2);
}

TEST_F(CategoriesTest, DeleteMovesItemsToOthers) {
    set_entries({{0, 0, 1, "Work"}, {0, 0, 2, "Home"}, {0, 0, 3, "Gone"}});
    set_category(255, ""); // no-op, just to have the file exist through the store
    put_raw({{key_bytes(60), item(0x00, 2, "home item")},
             {key_bytes(61), item(0x04, 2, "home third")},
             {key_bytes(62), item(0x02, 2, "home deleted")},
             {key_bytes(63), item(0x00, 1, "work item")},
             {key_bytes(64), item(0x00, 9, "stray")},
             {B("\x40\x00\x00"), item(0x00, 2, "short key")}});
    // Only keys 60 and 61 count: 62 is deleted, and the last record has a 3-byte key.
    EXPECT_EQ(count_category_items(2), 2);
    ASSERT_EQ(delete_category(2), 0);
    EXPECT_EQ(calls, 1);
    // A moved item gets category 0 and the modified flag 0x01; its other flags stay, so 0x00
    // becomes 0x01 and 0x04 becomes 0x05.
    EXPECT_EQ(raw_value(60), item(0x01, 0, "home item"));
    EXPECT_EQ(raw_value(61), item(0x05, 0, "home third"));
    // A deleted item is not moved and keeps its old category byte.
    EXPECT_EQ(raw_value(62), item(0x02, 2, "home deleted"));
    EXPECT_EQ(raw_value(63), item(0x00, 1, "work item"));
    // Category 9 has no entry in the list, so this item is moved along with those of category 2.
    EXPECT_EQ(raw_value(64), item(0x01, 0, "stray"));
    EXPECT_EQ(raw_value_at(B("\x40\x00\x00")), item(0x00, 2, "short key")); // not an item
    L l = entries();
    // The entry stays in the list as a deleted one, which keeps its id taken.
    EXPECT_EQ(l[1].deleted, 1);
    EXPECT_EQ(l[1].modified, 0);
    EXPECT_EQ(count_category_items(2), 0);
    // Keys 60, 61 and 64 are now in category 0.
    EXPECT_EQ(count_category_items(0), 3);
    EXPECT_EQ(category_name(2), "");
    EXPECT_EQ(category_name(1), "Work");
    EXPECT_EQ(category_name(0), "");
}

TEST_F(CategoriesTest, DeletingAnUnknownIdStillMovesStrays) {
    set_entries({{0, 0, 1, "Work"}});
    put_raw({{key_bytes(70), item(0x00, 5, "stray")}, {key_bytes(71), item(0x00, 1, "work")}});
    S before = raw_value(CATEGORIES_KEY);
    // An unknown id is no error: the category record keeps its bytes, while the item in the
    // unlisted category 5 still goes to 0.
    ASSERT_EQ(delete_category(8), 0);
    EXPECT_EQ(raw_value(CATEGORIES_KEY), before);
    EXPECT_EQ(raw_value(70), item(0x01, 0, "stray"));
    EXPECT_EQ(raw_value(71), item(0x00, 1, "work"));
}

TEST_F(CategoriesTest, ListOrderAndVisibility) {
    set_entries({{0, 0, 1, "beta"},
                 {0, 0, 2, ""},
                 {0, 1, 3, "alpha"},
                 {0, 0, 4, "Alpha2"},
                 {0, 0, 5, "Gamma"}});
    // The order ignores case, since a byte order would put Gamma before beta. The unnamed id 2 and
    // the deleted id 3 are missing.
    EXPECT_EQ(names(list_categories()), (std::vector<S>{"4:Alpha2", "1:beta", "5:Gamma"}));
}

TEST_F(CategoriesTest, WritesThatCannotOpenChangeNothing) {
    setenv("HOME", (home + "/missing").c_str(), 1);
    EXPECT_EQ(set_category(255, "x"), -1);
    EXPECT_EQ(delete_category(1), -1);
    EXPECT_EQ(calls, 0);
    // One alert for each of the two failed writes.
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_EQ(read_categories_text(), "");
    EXPECT_EQ(count_category_items(0), 0);
}

// Categories whose record would outgrow a page of the data file are
// refused: a longer record stops every walk of the file.
TEST_F(CategoriesTest, CategoriesTooLargeForARecordAreRefused) {
    ASSERT_EQ(save_item(5, make(1, 3, 0, 0, "kept")), 0);
    const S name(100, 'n');
    int added = 0, rc = 0;
    while (added < 254 && (rc = set_category(ALL_CATEGORIES, name + std::to_string(added))) == 0)
        added++;
    EXPECT_EQ(rc, -1);
    EXPECT_GT(added, 10);
    EXPECT_EQ(alerts(), std::vector<S>{"put: Categories too large\n"});
    EXPECT_EQ(list_categories().size(), size_t(added)) << "the record stays as it was";
    EXPECT_EQ(set_category(1, S(4000, 'r')), -1) << "a rename that outgrows it too";
    EXPECT_EQ(category_name(1), name + "0");
    SettingsMap m;
    EXPECT_EQ(list_items(ALL_CATEGORIES, m).size(), 1u);
    EXPECT_EQ(system(("db_dump185 -p '" + data_file_path() + "' >/dev/null 2>&1").c_str()), 0);
}

} // namespace
