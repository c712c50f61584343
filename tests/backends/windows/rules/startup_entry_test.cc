#include "backends/windows/rules/startup_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/windows/rules/windows_paths.h"

namespace quillby {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int value : values) out.push_back(static_cast<char>(value));
  return out;
}

std::string stateName(AutostartState state) {
  switch (state) {
    case AutostartState::off:
      return "off";
    case AutostartState::on:
      return "on";
    case AutostartState::waitingForApproval:
      return "waiting";
  }
  return "?";
}

TEST(StartupEntryTest, ReadsTheUsersSwitchFromExplorersBytes) {
  // A FILETIME as Explorer writes it after the first byte and three zero bytes.
  const std::string time = bytes({0x10, 0x2C, 0x9E, 0x5B, 0x7A, 0xD8, 0xDA, 0x01});
  struct Case {
    std::string value;
    bool hasRun;
    std::string state;
  };
  const std::vector<Case> cases = {
      {"", true, "on"},  // no value: on, as Explorer has it
      {bytes({2, 0, 0, 0}) + std::string(8, '\0'), true, "on"},
      {bytes({2, 0, 0, 0}) + time, true, "on"},
      {bytes({6, 0, 0, 0}) + time, true, "on"},
      {bytes({3, 0, 0, 0}) + time, true, "waiting"},
      {bytes({7, 0, 0, 0}) + time, true, "waiting"},
      {bytes({0xFF, 0, 0, 0}) + time, true, "waiting"},
      // Forms that are none of Explorer's: too short to be its own.
      {bytes({3}), true, "on"},
      {bytes({3, 0, 0, 0}) + time.substr(0, 7), true, "on"},
      // Without the Run value nothing starts, whatever the switch says.
      {bytes({2, 0, 0, 0}) + time, false, "off"},
      {bytes({3, 0, 0, 0}) + time, false, "off"},
      {"", false, "off"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stateName(StartupEntry::state(c.hasRun, c.value)), c.state)
        << "value of " << c.value.size() << " bytes, first " << (c.value.empty() ? -1 : c.value[0])
        << (c.hasRun ? ", with" : ", without") << " the Run value";
  }
}

TEST(StartupEntryTest, TheRunValueStartsTheProgramWhateverItsPath) {
  struct Case {
    std::string program;
    std::string commandLine;
  };
  const std::vector<Case> cases = {
      {R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby\quillby-tray.exe)",
       R"("C:\Users\Ann Lee\AppData\Local\Programs\Quillby\quillby-tray.exe")"},
      {"C:/Users/ann/Quillby/quillby-tray.exe", R"("C:\Users\ann\Quillby\quillby-tray.exe")"},
      {"C:/Users/Łukasz/A & B; %PATH%/quillby-tray.exe",
       R"("C:\Users\Łukasz\A & B; %PATH%\quillby-tray.exe")"},
      // A quote cannot be part of one argument: no command line at all.
      {R"(C:\Users\a"b\quillby-tray.exe)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto line = StartupEntry::commandLine(WindowsPaths::fromText(c.program));
    EXPECT_EQ(line, c.commandLine) << c.program;
    if (!line.empty()) {
      EXPECT_EQ(StartupEntry::program(line), c.commandLine.substr(1, c.commandLine.size() - 2));
    }
  }
  // As Windows reads what someone else wrote there.
  EXPECT_EQ(StartupEntry::program(R"(C:\Tools\q.exe --quiet)"), R"(C:\Tools\q.exe)");
  EXPECT_EQ(StartupEntry::program(R"("C:\Tools\q.exe)"), R"(C:\Tools\q.exe)");
  EXPECT_EQ(StartupEntry::program(""), "");
}

}  // namespace
}  // namespace quillby
