// A log with no block number left: Pellow-FD refuses a contact with the advice of a full log.
#include <gtest/gtest.h>

#include <string>

#include "fd_support.h"

namespace {

// A log whose tree has every block number: a contact that needs a new node is refused with the
// advice of a full log (never "press the key again": another try cannot store it), and nothing
// of it is stored. The run that ends at the first refusal shows its box. (With 13 contacts
// written, the third typed is the first refused: its keys still fit their leaves, its body
// needs a new one.)
TEST(FdDiskFaults, AContactRefusedByAFullLogGetsTheAdviceOfAFullLog) {
  const char* calls[] = {"N1AAA", "N1BBB", "N1CCC", "N1DDD", "N1EEE", "N1FFF", "N1GGG", "N1HHH"};
  bool refused = false;
  for (int n = 1; n <= 8 && !refused; ++n) {
    SCOPED_TRACE(n);
    TempDir dir;
    prepare_fd_contest(dir);
    write_fd_log(dir, 13);
    keep_fd_messages(dir);
    use_every_block(dir.file("field.dat"));
    FdKeys keys = FdKeys().text("y");
    for (int i = 0; i + 1 < n; ++i)
      keys.contact(calls[i], "3A", "CT", "40", "", "", "Space").key("F9");
    keys.contact(calls[n - 1], "3A", "CT", "40", "", "", "");
    ScenarioResult r = run_fd(dir, keys);
    if (fd_screen_has(r, "QSO Added.")) continue;
    refused = true;
    EXPECT_TRUE(fd_screen_has(r, "Log file full: field.dat (error -31).")) << r.screen_text();
    EXPECT_TRUE(fd_screen_has(r, "The contact was NOT saved.")) << r.screen_text();
    EXPECT_TRUE(fd_screen_has(r, "Start a new log in another directory.")) << r.screen_text();
    EXPECT_FALSE(fd_screen_has(r, "again")) << r.screen_text();
    EXPECT_TRUE(fd_screen_has(r, calls[n - 1])) << "the form keeps the contact";
    EXPECT_EQ(fd_figure(r, kFdQsosRow), std::to_string(13 + n - 1)) << "the refused is not counted";
  }
  EXPECT_TRUE(refused) << "every contact was added";
}

}  // namespace
