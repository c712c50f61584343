#include "backends/linux/fd_line_output.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace quillby {
namespace {

using ::testing::ElementsAre;

class FdLineOutputTest : public ::testing::Test {
 protected:
  FdLineOutputTest() {
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);  // blocking, as a shell's pipe is
    // The smallest a pipe can be, so that a few lines fill it.
    EXPECT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
    output = std::make_shared<FdLineOutput>(loop, fds[1]);
  }
  ~FdLineOutputTest() override {
    output.reset();
    for (const int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Lets the loop work for a while.
  void runFor(double seconds) {
    loop->postAfter(seconds, [this] { loop->quit(0); });
    loop->run();
  }

  // Everything in the pipe now.
  std::string readAvailable() {
    std::string text;
    const int flags = ::fcntl(fds[0], F_GETFL);
    ::fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, buffer + count);
    ::fcntl(fds[0], F_SETFL, flags);
    return text;
  }

  // Text as lines; it must end with a whole one.
  static std::vector<std::string> linesOf(const std::string& text) {
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "a line was cut";
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
  }

  // A line of about a kilobyte that says which it is.
  static std::string line(int number) { return std::to_string(number) + std::string(1000, '.'); }

  int fds[2] = {-1, -1};
  std::shared_ptr<PollEventLoop> loop = std::make_shared<PollEventLoop>();
  std::shared_ptr<FdLineOutput> output;
};

TEST_F(FdLineOutputTest, AReaderThatKeepsUpGetsEveryLineWhole) {
  output->writeLine("one");
  output->writeLine("two");
  runFor(0.01);
  output->writeLine("three");
  EXPECT_THAT(linesOf(readAvailable()), ElementsAre("one", "two", "three"));
}

TEST_F(FdLineOutputTest, AStalledReaderNeverHoldsTheWriterUpAndGetsTheNewestWhenItReadsAgain) {
  // Far more than the pipe holds: had a write waited, this would never return.
  for (int i = 0; i < 500; ++i) output->writeLine(line(i));
  runFor(0.05);
  std::string text = readAvailable();
  // The pipe has room again once read: what waited goes on as the loop finds room.
  for (int round = 0; round < 10; ++round) {
    runFor(0.02);
    text += readAvailable();
  }
  const auto read = linesOf(text);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read.back(), line(499));
  // What filled the pipe, the line begun, and no more than the queue's few.
  EXPECT_LE(read.size(), 4 + 1 + FdLineOutput::capacity);
  // Each line read is one that was written, in order.
  int last = -1;
  for (const auto& shown : read) {
    const int number = std::atoi(shown.c_str());
    EXPECT_EQ(shown, line(number));
    EXPECT_GT(number, last);
    last = number;
  }
}

TEST_F(FdLineOutputTest, AReaderThatGoesAwayEndsTheOutputOnceWhetherWritingOrIdle) {
  struct Case {
    std::string name;
    bool writingWhenItGoes;
  };
  for (const auto& c : {Case{"idle", false}, Case{"writing", true}}) {
    SCOPED_TRACE(c.name);
    int readFd = -1;
    int writeFd = -1;
    {
      int more[2];
      ASSERT_EQ(::pipe2(more, O_CLOEXEC), 0);
      readFd = more[0];
      writeFd = more[1];
    }
    auto out = std::make_shared<FdLineOutput>(loop, writeFd);
    int closed = 0;
    out->onClosed = [&] { ++closed; };
    out->writeLine("first");
    ::close(readFd);
    if (c.writingWhenItGoes) out->writeLine("second");
    runFor(0.1);
    EXPECT_EQ(closed, 1);
    out->writeLine("after");  // goes nowhere, and says nothing more
    runFor(0.05);
    EXPECT_EQ(closed, 1);
    out.reset();
    ::close(writeFd);
  }
}

TEST_F(FdLineOutputTest, TheDescriptorItWasGivenKeepsItsFlags) {
  const int before = ::fcntl(fds[1], F_GETFL);
  output->writeLine("x");
  EXPECT_EQ(::fcntl(fds[1], F_GETFL), before) << "another program shares this description";
  output.reset();
  EXPECT_EQ(::fcntl(fds[1], F_GETFL), before);
}

TEST_F(FdLineOutputTest, AFileGetsTheLinesAfterWhatItHeld) {
  char name[] = "/tmp/fd_line_output_testXXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "before\n", 7), 7);
  {
    FdLineOutput file(loop, fd);
    file.writeLine("one");
    file.writeLine("two");
  }
  char buffer[64] = {};
  ASSERT_EQ(::pread(fd, buffer, sizeof buffer - 1, 0), 15);
  EXPECT_STREQ(buffer, "before\none\ntwo\n");
  ::close(fd);
  ::unlink(name);
}

}  // namespace
}  // namespace quillby
