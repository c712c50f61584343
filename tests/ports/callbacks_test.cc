#include "ports/callbacks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillby {
namespace {

TEST(CallCopy, ACallbackThatClearsItselfRunsToItsEnd) {
  auto captured = std::make_shared<int>(7);
  const std::weak_ptr<int> watch = captured;
  std::function<void(int)> callback;
  std::vector<int> seen;
  callback = [&callback, &seen, &watch, captured](int value) {
    callback = nullptr;
    // What the callback holds is still there: the copy that runs holds it.
    seen.push_back(watch.expired() ? -1 : *captured + value);
  };
  captured.reset();

  callCopy(callback, 1);

  EXPECT_EQ(seen, std::vector<int>{8});
  EXPECT_FALSE(callback);
  EXPECT_TRUE(watch.expired());
}

// Calling an empty std::function throws std::bad_function_call: a part whose callback was never
// installed would end the process.
TEST(CallCopy, AnEmptyCallbackIsNotCalled) {
  const std::function<void()> empty;
  EXPECT_NO_THROW(callCopy(empty));
  const std::function<void(int, const std::string&)> emptyWithArguments;
  EXPECT_NO_THROW(callCopy(emptyWithArguments, 1, "two"));
}

// Counts into a total that outlives it.
struct Counter {
  void add(int amount) { *total += amount; }
  void tick() { ++*total; }
  std::shared_ptr<int> total = std::make_shared<int>(0);
};

TEST(Weakly, RunsTheMethodWhileTheTargetLivesAndNothingAfter) {
  auto counter = std::make_shared<Counter>();
  const auto add = weakly(counter, &Counter::add);
  const auto tick = weakly(counter, &Counter::tick);

  add(5);
  tick();
  const auto total = counter->total;
  EXPECT_EQ(*total, 6);

  counter.reset();
  add(5);
  tick();
  EXPECT_EQ(*total, 6);
}

TEST(Weakly, HoldsItsTargetOnlyWhileItRuns) {
  auto counter = std::make_shared<Counter>();
  const auto tick = weakly(counter, &Counter::tick);
  EXPECT_EQ(counter.use_count(), 1);
  tick();
  EXPECT_EQ(counter.use_count(), 1);
}

}  // namespace
}  // namespace quillby
