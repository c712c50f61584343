// The Windows backend's plain parts: what needs no device, run under wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/windows/file_log.h"
#include "backends/windows/hid_reports.h"
#include "backends/windows/local_time.h"
#include "backends/windows/registry_settings.h"
#include "backends/windows/user_languages.h"
#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

// Hyphens become underscores, the first language that is not empty becomes lang, and the list is
// joined with colons. The empty entry before "de-AT" is dropped, so it leaves no leading colon.
TEST(UserLanguagesTest, WindowsLanguagesReadAsTheLocaleAndItsList) {
  struct Case {
    std::vector<std::string> languages;
    std::string lang;
    std::string list;
  };
  const std::vector<Case> cases{
      {{"fr-FR", "en-US"}, "fr_FR", "fr_FR:en_US"},
      {{"pt-BR"}, "pt_BR", "pt_BR"},
      {{"", "de-AT"}, "de_AT", "de_AT"},
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    const auto variables = UserLanguages::asLocaleVariables(c.languages);
    EXPECT_EQ(variables.lang, c.lang);
    EXPECT_EQ(variables.language, c.list);
    // These two stay empty in every row, so lang and language alone carry the user's choice.
    EXPECT_TRUE(variables.all.empty() && variables.messages.empty());
  }
}

TEST(UserLanguagesTest, TheChoiceRulesAreLinuxs) {
  // One name with a region and one without: "pt-BR" is found whole, while "de-CH" has to fall back
  // from de_CH to de.
  const auto shipped = [](std::string_view name) { return name == "pt_BR" || name == "de"; };
  const auto choose = [&](std::vector<std::string> languages) {
    return chooseCatalogLanguage(UserLanguages::asLocaleVariables(languages), shipped);
  };
  EXPECT_EQ(choose({"pt-BR"}), "pt_BR");
  EXPECT_EQ(choose({"de-CH", "fr-FR"}), "de");
  // English first ends the search, even with a translated language after it.
  EXPECT_EQ(choose({"en-GB", "de-DE"}), std::nullopt);
  // A language without a translation is passed over and the search goes on, unlike English above,
  // which ends it with no catalog.
  EXPECT_EQ(choose({"ja-JP", "de-DE"}), "de");
  EXPECT_EQ(choose({}), std::nullopt);
}

// Windows expects a HID write to be as long as the collection's output report. Four bytes sized to
// 6 gain two zeros, and sized to 2 keep the first two.
TEST(HidReportsTest, AnOutputReportIsExactlyTheCollectionsLength) {
  const std::vector<std::uint8_t> report{0x14, 1, 2, 3};
  EXPECT_EQ(HidReports::sized(report, 6), (std::vector<std::uint8_t>{0x14, 1, 2, 3, 0, 0}));
  EXPECT_EQ(HidReports::sized(report, 2), (std::vector<std::uint8_t>{0x14, 1}));
  EXPECT_EQ(HidReports::sized(report, 4), report);
}

// One error can mean different things by operation: ERROR_OPERATION_ABORTED is a plain failure
// when opening, but means gone when writing and ends the reading. Being denied has a kind of its
// own only when opening.
TEST(HidReportsTest, ErrorsReadAsTheChannelsKinds) {
  using Kind = HidResult::Kind;
  struct Case {
    DWORD error;
    Kind open;
    Kind write;
    // Not to be derived from the two kinds: ERROR_GEN_FAILURE and ERROR_CRC are failed in both,
    // yet only the first ends the reading.
    bool readEnds;
  };
  const std::vector<Case> cases{
      {ERROR_ACCESS_DENIED, Kind::notPermitted, Kind::failed, false},
      {ERROR_SHARING_VIOLATION, Kind::notPermitted, Kind::failed, false},
      {ERROR_FILE_NOT_FOUND, Kind::gone, Kind::gone, true},
      {ERROR_DEVICE_NOT_CONNECTED, Kind::gone, Kind::gone, true},
      {ERROR_OPERATION_ABORTED, Kind::failed, Kind::gone, true},
      {ERROR_GEN_FAILURE, Kind::failed, Kind::failed, true},
      {ERROR_CRC, Kind::failed, Kind::failed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto opened = HidReports::openFailure(c.error);
    EXPECT_EQ(opened.kind, c.open);
    EXPECT_EQ(opened.code, static_cast<std::int64_t>(c.error));
    EXPECT_EQ(HidReports::writeFailure(c.error).kind, c.write);
    EXPECT_EQ(HidReports::readEnds(c.error), c.readEnds);
  }
  // Denied: the words name the fix; otherwise the system's own description.
  EXPECT_EQ(HidReports::openFailure(ERROR_ACCESS_DENIED).description, HidReports::accessWords);
  EXPECT_FALSE(HidReports::writeFailure(ERROR_CRC).description.empty());
}

// The wait doubles from one second and stops at sixty: the sixth failure waits 32 seconds, and the
// seventh, which would make 64, waits 60.
TEST(HidReportsTest, AReadThatKeepsFailingIsTriedLessOftenDownToOnceAMinute) {
  // The last row is close to the top of a 32-bit unsigned: the cap has to hold there too, where
  // shifting or doubling by the bare count would overflow.
  const std::vector<std::pair<unsigned, double>> cases{
      {1, 1.0}, {2, 2.0}, {3, 4.0}, {6, 32.0}, {7, 60.0}, {8, 60.0}, {4000000000U, 60.0},
  };
  for (const auto& [failures, seconds] : cases) {
    SCOPED_TRACE(failures);
    EXPECT_EQ(HidReports::readRetrySeconds(failures), seconds);
  }
}

TEST(HidReportsTest, AReportOrAnArrivalStartsTheRetriesAfreshAndOnlyOneTryIsEverMade) {
  // failed() counts a failure and hands out a wait with a ticket; due() accepts that ticket once,
  // when the wait is over. passed() and arrived() both set the count back, and arrived() also
  // tells whether a try should be made now.
  HidReports::ReadRetry retry;
  // Braced initialisers are evaluated from left to right, so these are the first, second and third
  // failures in that order.
  const std::vector<double> waits{retry.failed().seconds, retry.failed().seconds,
                                  retry.failed().seconds};
  EXPECT_EQ(waits, (std::vector<double>{1.0, 2.0, 4.0}));
  // The last try was made when due, and passed: the next failure waits a second again.
  auto wait = retry.failed();
  // The first call uses the ticket up, so the same timer firing twice could not start two reads.
  EXPECT_TRUE(retry.due(wait.ticket));
  EXPECT_FALSE(retry.due(wait.ticket));
  retry.passed();
  EXPECT_EQ(retry.failed().seconds, 1.0);

  // Deep in the backoff, the dongle comes back: tried at once, and the try that was due later is
  // not made as well (a second read under way would share the first one's buffer).
  for (int n = 0; n < 10; ++n) wait = retry.failed();
  // With the failure just above, this is the eleventh since passed(), far beyond the seventh,
  // where the cap begins.
  EXPECT_EQ(wait.seconds, 60.0);
  EXPECT_TRUE(retry.arrived());
  EXPECT_FALSE(retry.due(wait.ticket));
  EXPECT_EQ(retry.failed().seconds, 1.0);

  // With a read under way (none waiting), an arrival makes no try, but still counts afresh.
  retry = HidReports::ReadRetry();
  for (int n = 0; n < 5; ++n) wait = retry.failed();
  // Taking the ticket means the read is under way, which is why the arrival below answers false.
  EXPECT_TRUE(retry.due(wait.ticket));
  EXPECT_FALSE(retry.arrived());
  EXPECT_EQ(retry.failed().seconds, 1.0);
}

TEST(WideTextTest, TextsGoBothWaysAndErrorsHaveWords) {
  const std::string text = "Zugriff verweigert: Gerät «Loop120» — доступ";
  EXPECT_EQ(narrow(widen(text)), text);
  EXPECT_EQ(widen(""), L"");
  EXPECT_FALSE(systemMessage(ERROR_ACCESS_DENIED).empty());
  // Windows ends its message texts with a line break; it has to be cut off for the text to fit
  // inside a line.
  EXPECT_NE(systemMessage(ERROR_ACCESS_DENIED).back(), '\n');
}

TEST(LocalTimeTest, ATimeOfDayAsTheUsersSettingsWriteItToTheSecond) {
  const auto at = std::chrono::system_clock::from_time_t(1767268800);  // 2026-01-01 12:00:00 UTC
  const auto text = windowsTimeOfDay(at);
  // The format and the time zone are the user's, so no exact text can be expected. Instead, one
  // second more must change the text and 400 milliseconds must not, as the start is a whole
  // second.
  EXPECT_NE(text.find(':'), std::string::npos) << text;
  EXPECT_NE(windowsTimeOfDay(at + std::chrono::seconds(1)), text);
  EXPECT_EQ(windowsTimeOfDay(at + std::chrono::milliseconds(400)), text);
}

// Works on a key of its own in the real registry. TearDown clears it even after a failed
// assertion, so the next test finds no values left over.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { settings.clear(); }
  RegistrySettings settings{L"Software\\QuillbyTest"};
};

TEST_F(RegistrySettingsTest, KeepsTextsByKeyUntilCleared) {
  EXPECT_EQ(settings.get("lowBatteryPercent"), std::nullopt);
  settings.set("lowBatteryPercent", "30");
  settings.set("askedLaunchAtLogin", "true");
  settings.set("name", "Ünïcode ✓");
  EXPECT_EQ(settings.get("lowBatteryPercent"), "30");
  EXPECT_TRUE(flag(settings, "askedLaunchAtLogin"));
  EXPECT_EQ(settings.get("name"), "Ünïcode ✓");
  // An empty text is a stored value, not a removal: get() returns "" here, but nullopt for a key
  // never set or cleared.
  settings.set("lowBatteryPercent", "");
  EXPECT_EQ(settings.get("lowBatteryPercent"), "");
  // Longer than most: read whole all the same.
  const std::string path = "C:\\Users\\Łukasz\\" + std::string(300, 'x') + "\\quillby.exe";
  settings.set("path", path);
  EXPECT_EQ(settings.get("path"), path);
  // Another store of the same key sees it at once: a copy started next reads it.
  EXPECT_EQ(RegistrySettings(L"Software\\QuillbyTest").get("name"), "Ünïcode ✓");
  settings.clear();
  EXPECT_EQ(settings.get("name"), std::nullopt);
  EXPECT_EQ(settings.get("askedLaunchAtLogin"), std::nullopt);
}

// The process id in the folder's name keeps runs at the same time apart. SetUp removes leftovers
// but does not create the folder, since making it is the log's task.
class FileLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("quillby-log-test-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  static std::string contents(const std::filesystem::path& path) {
    // Binary, because text mode on Windows would turn "\r\n" into "\n" and hide the line endings
    // that the tests compare.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  std::filesystem::path folder;
};

TEST_F(FileLogTest, AppendsALineAnEntryInAFolderItMakes) {
  // A fixed clock makes the whole line predictable. The line break in the first message has to
  // come out as a space, so that one entry stays one line.
  FileLog log(folder / "sub" / "quillby.log", [] { return std::string("2027-01-01T12:00:00Z"); });
  log.write("dongle", LogLevel::error, "a second Loop120 interface matched:\nusing the newest");
  log.write("state", LogLevel::info, "battery raw 0007");
  const auto pid = std::to_string(GetCurrentProcessId());
  // The log is still alive here, so an entry must have reached the file by the time write()
  // returns.
  EXPECT_EQ(contents(folder / "sub" / "quillby.log"),
            "2027-01-01T12:00:00Z quillby[" + pid +
                "] local.quillby.dongle error: a second Loop120 interface matched: using the "
                "newest\r\n"
                "2027-01-01T12:00:00Z quillby[" +
                pid + "] local.quillby.state info: battery raw 0007\r\n");
}

TEST_F(FileLogTest, KeptSmallByMovingTheFullFileAside) {
  const auto path = folder / "quillby.log";
  FileLog log(path);
  const std::string message(1000, 'x');
  while (!std::filesystem::exists(folder / "quillby.log.old")) {
    log.write("state", LogLevel::info, message);
    // Also ends the loop if the file is never moved, which would otherwise go on filling the disk.
    // The slack of 2000 bytes leaves room for an entry of 1000 and its prefix.
    ASSERT_LE(std::filesystem::file_size(path), FileLog::maxSize + 2 * message.size());
  }
  // Less than two messages long: the new file starts over with at most the latest entry, while the
  // one moved aside had reached the full size.
  EXPECT_LT(std::filesystem::file_size(path), 2 * message.size());
  EXPECT_GE(std::filesystem::file_size(folder / "quillby.log.old"), FileLog::maxSize);
}

}  // namespace
}  // namespace quillby
