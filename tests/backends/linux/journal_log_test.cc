#include "backends/linux/journal_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

using Fields = std::vector<std::string>;

TEST(JournalLogTest, EachLineCarriesItsSubsystemCategoryAndPriorityAsFields) {
  struct Case {
    std::string category;
    LogLevel level;
    std::string message;
    Fields fields;
  };
  const std::vector<Case> cases = {
      {"dongle",
       LogLevel::info,
       "Dongle attached",
       {"MESSAGE=Dongle attached", "PRIORITY=6", "SYSLOG_IDENTIFIER=quillby",
        "QUILLBY_SUBSYSTEM=local.quillby", "QUILLBY_CATEGORY=dongle"}},
      {"state",
       LogLevel::error,
       "Send failed (Input/output error)",
       {"MESSAGE=Send failed (Input/output error)", "PRIORITY=3", "SYSLOG_IDENTIFIER=quillby",
        "QUILLBY_SUBSYSTEM=local.quillby", "QUILLBY_CATEGORY=state"}},
      // What a device or a user put into a message stays data: no format, no new field.
      {"dongle",
       LogLevel::info,
       "100% %s %n\nPRIORITY=0",
       {"MESSAGE=100% %s %n\nPRIORITY=0", "PRIORITY=6", "SYSLOG_IDENTIFIER=quillby",
        "QUILLBY_SUBSYSTEM=local.quillby", "QUILLBY_CATEGORY=dongle"}},
  };
  for (const auto& c : cases) {
    std::vector<Fields> sent;
    JournalLog log(false, [&](const Fields& fields) { sent.push_back(fields); });
    log.write(c.category, c.level, c.message);
    EXPECT_EQ(sent, std::vector<Fields>{c.fields}) << c.message;
  }
}

// Whether or not a journal listens here, sending never fails the caller.
TEST(JournalLogTest, TheJournalsOwnSinkTakesAnEntry) {
  JournalLog log;
  log.write("state", LogLevel::info, "journal log test");
  SUCCEED();
}

}  // namespace
}  // namespace quillby
