#include "backends/linux/journal_log.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "backends/linux/temp_home.h"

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

// journald's native protocol: a value with a line break in it goes as counted bytes, so that it
// can start no field of its own.
TEST(JournalLogTest, TheDatagramCarriesEachFieldAsTheJournalReadsIt) {
  using namespace std::string_literals;
  struct Case {
    Fields fields;
    std::string datagram;
  };
  const std::vector<Case> cases = {
      {{"MESSAGE=Dongle attached", "PRIORITY=6"}, "MESSAGE=Dongle attached\nPRIORITY=6\n"},
      {{"MESSAGE=", "QUILLBY_CATEGORY=a=b"}, "MESSAGE=\nQUILLBY_CATEGORY=a=b\n"},
      {{"MESSAGE=100%\nPRIORITY=0", "PRIORITY=6"},
       "MESSAGE\n\x0f\0\0\0\0\0\0\0"
       "100%\nPRIORITY=0\nPRIORITY=6\n"s},
      {{"MESSAGE=\n"}, "MESSAGE\n\x01\0\0\0\0\0\0\0\n\n"s},
      {{"NOT A FIELD", "PRIORITY=3"}, "PRIORITY=3\n"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JournalLog::datagram(c.fields), c.datagram) << c.datagram;
  }
}

// A datagram socket bound at path, where a journal would listen; -1 when it cannot be made.
int listeningAt(const std::string& path) {
  const int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's address type
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(listener);
    return -1;
  }
  return listener;
}

TEST(JournalLogTest, AnEntryGoesToTheSocketAsOneDatagram) {
  const TempHome home;
  const std::string path = (home.home() / "journal").string();
  const int journal = listeningAt(path);
  ASSERT_GE(journal, 0);

  JournalLog log(false, [&](const Fields& entry) { JournalLog::sendTo(path, entry); });
  log.write("dongle", LogLevel::info, "two\nlines");
  std::array<char, 4096> received{};
  const auto size = ::recv(journal, received.data(), received.size(), MSG_DONTWAIT);
  ::close(journal);
  ASSERT_GT(size, 0);
  EXPECT_EQ(std::string(received.data(), static_cast<std::size_t>(size)),
            JournalLog::datagram({"MESSAGE=two\nlines", "PRIORITY=6", "SYSLOG_IDENTIFIER=quillby",
                                  "QUILLBY_SUBSYSTEM=local.quillby", "QUILLBY_CATEGORY=dongle"}));
}

std::size_t openDescriptors() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

// Where no journal listens, a line is lost, never the caller's: it is sent nowhere else, and the
// socket it was sent from is closed again (the tray logs for months).
TEST(JournalLogTest, WhereNoJournalListensNothingArrivesElsewhereAndNoSocketStaysOpen) {
  const TempHome home;
  // A path longer than a socket address holds, whose first bytes name a socket that listens: a
  // path cut to fit would reach it.
  std::string cut = (home.home() / "j").string();
  cut.resize(sizeof(sockaddr_un::sun_path) - 1, 'j');
  const int listener = listeningAt(cut);
  ASSERT_GE(listener, 0);

  const std::size_t before = openDescriptors();
  for (const auto& path : {(home.home() / "no-journal").string(), cut + std::string(100, 'j')}) {
    JournalLog log(false, [&path](const Fields& entry) { JournalLog::sendTo(path, entry); });
    log.write("state", LogLevel::error, "nobody listens");
    EXPECT_EQ(openDescriptors(), before) << path;
  }
  std::array<char, 4096> received{};
  EXPECT_LT(::recv(listener, received.data(), received.size(), MSG_DONTWAIT), 0);
  ::close(listener);
}

}  // namespace
}  // namespace quillby
