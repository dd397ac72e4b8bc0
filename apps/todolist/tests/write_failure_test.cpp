// A write that the file system refuses is reported, not shown as saved.
// A test program of its own: when close cannot write its pages, the DB 1
// library returns without freeing its buffers, and that leak (the
// library's, not the store's) is suppressed here only.
#include <csignal>
#include <sys/resource.h>

#include "store.h"
#include "todo_home.h"

extern "C" const char *__lsan_default_suppressions()
{
  return "leak:libdb.so.2\n";
}

namespace {

using S = std::string;

TodoItem make(int32_t cat, int32_t prio, time_t due, time_t done, const S &summary)
{
  TodoItem it;
  it.category = cat;
  it.priority = prio;
  it.due = due;
  it.completed = done;
  it.summary = summary;
  return it;
}

class WriteFailureTest : public TodoHome {};

TEST_F(WriteFailureTest, FailedWriteIsReportedNotSaved)
{
  ASSERT_EQ(save_item(50, make(0, 1, 0, 0, "small")), 0);
  // A file size limit makes the library's page writes fail with EFBIG.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, lim;
  getrlimit(RLIMIT_FSIZE, &old);
  lim = old;
  lim.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  TodoItem big = make(0, 1, 0, 0, S(200000, 'x'));
  int rc = save_item(51, big);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(rc, 1);
  ASSERT_FALSE(alerts().empty());
  EXPECT_TRUE(alerts()[0].rfind("put: ", 0) == 0 || alerts()[0].rfind("close: ", 0) == 0)
      << alerts()[0];
}

}  // namespace
