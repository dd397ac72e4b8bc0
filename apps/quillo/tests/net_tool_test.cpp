// net_tool_test.cpp - finding the dial-up tool by name as a shell would.
#include <sys/stat.h>
#include <unistd.h>

#include "net_tool.h"
#include "quillo_test.h"

namespace {

class PathTest : public MailHomeTest {
  protected:
    std::string old_path, old_cwd;
    void SetUp() override {
        MailHomeTest::SetUp();
        old_path = getenv("PATH") ? getenv("PATH") : "";
        char cwd[4096];
        old_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        for (const char *d : {"plain", "noexec", "folder", "here"}) mkdir((dir + "/" + d).c_str(), 0700);
        program("plain/network", 0700);
        program("noexec/network", 0600);
        mkdir((dir + "/folder/network").c_str(), 0700);
        program("here/network", 0700);
        ASSERT_EQ(chdir((dir + "/here").c_str()), 0);
    }
    void TearDown() override {
        setenv("PATH", old_path.c_str(), 1);
        (void)!chdir(old_cwd.c_str());
        MailHomeTest::TearDown();
    }
    void program(const std::string &rel, mode_t mode) {
        put(dir + "/" + rel, "#!/bin/sh\n");
        chmod((dir + "/" + rel).c_str(), mode);
    }
};

TEST_F(PathTest, FoundAsAShellFindsIt) {
    struct Case {
        std::string path, name, found;
    } cases[] = {
        {dir + "/plain", "network", dir + "/plain/network"},
        // Not executable, or a folder of that name: the search goes on.
        {dir + "/noexec:" + dir + "/folder:" + dir + "/plain", "network", dir + "/plain/network"},
        {dir + "/noexec:" + dir + "/folder", "network", ""},
        // An empty entry is the current folder.
        {dir + "/noexec::" + dir + "/plain", "network", "./network"},
        {dir + "/plain", "absent", ""},
        // A name with a '/' is not looked up.
        {dir + "/plain", "sub/network", "sub/network"},
        {dir + "/plain", "", ""},
    };
    for (const Case &c : cases) {
        setenv("PATH", c.path.c_str(), 1);
        EXPECT_EQ(program_on_path(c.name.c_str()), c.found) << c.path << " " << c.name;
    }
}

} // namespace
