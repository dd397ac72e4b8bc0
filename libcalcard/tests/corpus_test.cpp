// corpus_test.cpp - replays every input of the fuzz corpus (seeds, and regress-* inputs that
// once broke the parser or writer) through parse, dump, write and parse
// again.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>

#include "calcard.h"
#include "fuzz/exercise.h"

TEST(Corpus, EveryInputRunsClean) {
    DIR *d = opendir(CALCARD_CORPUS);
    ASSERT_NE(d, nullptr) << CALCARD_CORPUS;
    int count = 0;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(std::string(CALCARD_CORPUS) + "/" + e->d_name, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(e->d_name);
        calcard_exercise(reinterpret_cast<const unsigned char *>(data.data()), data.size());
        count++;
    }
    closedir(d);
    EXPECT_GT(count, 5);
}
