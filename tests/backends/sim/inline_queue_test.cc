/*
 * Checks when HoldableQueue runs posted work: at once while it is not held, and otherwise on
 * release, first in, first out.
 */
#include "backends/sim/inline_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

TEST(HoldableQueueTest, RunsAtOnceUntilHeldThenReleasesInOrder) {
  HoldableQueue queue;
  std::string ran;
  queue.post([&] { ran += "a"; });
  EXPECT_EQ(ran, "a");

  queue.hold();
  queue.post([&] { ran += "b"; });
  queue.post([&] {
    ran += "c";
    queue.post([&] { ran += "e"; });  // submitted while released work runs: after it, in order
  });
  queue.post([&] { ran += "d"; });
  EXPECT_EQ(ran, "a");
  EXPECT_EQ(queue.waiting(), 3U);

  queue.release();
  EXPECT_EQ(ran, "abcde");
  EXPECT_FALSE(queue.isHeld());
  queue.post([&] { ran += "f"; });
  EXPECT_EQ(ran, "abcdef");
}

TEST(HoldableQueueTest, HoldingAgainFromReleasedWorkKeepsTheRestWaiting) {
  HoldableQueue queue;
  std::string ran;
  queue.hold();
  queue.post([&] {
    ran += "a";
    queue.hold();
  });
  queue.post([&] { ran += "b"; });
  // The first work holds the queue again in the middle of this release, so draining stops after
  // "a" and "b" waits for the second release.
  queue.release();
  EXPECT_EQ(ran, "a");
  EXPECT_EQ(queue.waiting(), 1U);
  queue.release();
  EXPECT_EQ(ran, "ab");
}

}  // namespace
}  // namespace quillby
