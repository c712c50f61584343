/*
 * Checks that LinuxWorkspace trashes items through the file system it is given and starts
 * programs, reporting each result to a completion callback. The tests look at the answer straight
 * after the call without running an event loop, so the callback has to come before the call
 * returns. A started program, by contrast, runs on its own, and its effect is waited for.
 */
#include "backends/linux/desktop/linux_workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "backends/linux/desktop/linux_file_system.h"
#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class LinuxWorkspaceTest : public ::testing::Test {
 protected:
  // The completion's answer; the outer optional says whether it came.
  using Answer = std::optional<std::optional<std::string>>;

  TempHome home;
  // The workspace trashes through this file system, so its limits and messages apply here as well.
  LinuxWorkspace workspace{std::make_shared<LinuxFileSystem>(home.home(), home.data(), Language{})};
};

TEST_F(LinuxWorkspaceTest, StartMovingToTrashMovesTheItemAndAnswersInTheCall) {
  const fs::path bin = home.home() / ".local/bin/quillby";
  TestFiles::write(bin, "program");
  Answer answer;

  // Captures a local by reference, which holds only because the answer comes within the call.
  workspace.startMovingToTrash(bin, [&](std::optional<std::string> error) { answer = error; });

  // Two questions in turn: whether the callback came at all, then whether it brought an error. An
  // inner std::nullopt is success.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::nullopt);
  EXPECT_FALSE(fs::exists(bin));
  EXPECT_EQ(TestFiles::read(home.data() / "Trash/files/quillby"), "program");
}

TEST_F(LinuxWorkspaceTest, MovingToTrashRefusesACopyOfThePackageManager) {
  Answer answer;
  workspace.startMovingToTrash("/usr/bin/quillby",
                               [&](std::optional<std::string> error) { answer = error; });
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->has_value());
  EXPECT_NE((*answer)->find("sudo apt remove quillby"), std::string::npos) << **answer;
}

TEST_F(LinuxWorkspaceTest, OpeningAProgramThatCannotStartAnswersWhy) {
  TestFiles::write(home.home() / "not-executable", "#!/bin/sh\n");
  for (const fs::path& program : {home.home() / "missing", home.home() / "not-executable"}) {
    // Fresh in each round, so that the first program's answer cannot pass for the second's.
    Answer answer;
    workspace.openNewInstance(program, [&](std::optional<std::string> error) { answer = error; });
    ASSERT_TRUE(answer.has_value()) << program;
    ASSERT_TRUE(answer->has_value()) << program;
    EXPECT_FALSE((*answer)->empty());
  }
}

TEST_F(LinuxWorkspaceTest, OpeningStartsTheProgramWithoutArguments) {
  const fs::path program = home.home() / ".local/bin/quillby";
  const fs::path mark = home.home() / "started";
  // The script writes its argument count to a temporary name and then renames it. The mark thus
  // appears with its content complete, and the loop below cannot catch it half written. $HOME has
  // to be the temporary home for the mark to land where the test looks.
  TestFiles::write(program,
                   "#!/bin/sh\necho \"$#\" > \"$HOME/started.tmp\"\n"
                   "mv \"$HOME/started.tmp\" \"$HOME/started\"\n");
  fs::permissions(program, fs::perms::owner_all);
  Answer answer;

  workspace.openNewInstance(program, [&](std::optional<std::string> error) { answer = error; });

  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, std::nullopt);
  // The program runs on its own; this only waits for its mark, however long it takes to come.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The deadline only bounds a failing run; a good one ends at the first look that finds the mark.
  while (!fs::exists(mark) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // "$#" is 0 when no arguments were passed, and echo adds the line break.
  EXPECT_EQ(TestFiles::read(mark), "0\n");
}

}  // namespace
}  // namespace quillby
