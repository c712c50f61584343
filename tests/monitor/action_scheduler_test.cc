/*
 * Drives an ActionScheduler through three recording callbacks: one takes delayed work, one decides
 * whether a request may go out, and one performs it. Delayed work is stored instead of waited for,
 * so a test runs a list of actions, checks the transcript, and then calls fireDelayed to act as
 * the passing of time. The cases pin down that a request with a positive delay is handed on first
 * and meets the gate only when due, while the others meet it at once.
 */
#include "monitor/action_scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/hex.h"
#include "support/print_actions.h"

namespace quillby {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::PrintToString;

// Records every call of the three collaborators, in order, as one transcript.
class ActionSchedulerTest : public ::testing::Test {
 protected:
  struct Delayed {
    double seconds;
    std::function<void()> work;
  };

  // The callbacks capture the fixture, so the scheduler and the work it hands out must not run
  // after the fixture is gone.
  std::shared_ptr<ActionScheduler> makeScheduler() {
    return std::make_shared<ActionScheduler>(
        [this](double seconds, std::function<void()> work) {
          calls.push_back("after " + PrintToString(seconds));
          delayed.push_back({seconds, std::move(work)});
        },
        [this](const Request& request) {
          calls.push_back("permits " + PrintToString(request));
          // A kind that is absent from the map is permitted, and so is one mapped to false; only
          // true refuses.
          const auto answer = refused.find(request.kind());
          return answer == refused.end() || !answer->second;
        },
        [this](const Request& request) { calls.push_back("perform " + PrintToString(request)); });
  }

  // The list is moved out first, so work that schedules more work appends to the member and not to
  // the list being walked. The local list also destroys the callables on return.
  void fireDelayed() {
    auto due = std::move(delayed);
    delayed.clear();
    for (auto& item : due) item.work();
  }

  std::vector<std::string> calls;
  std::vector<Delayed> delayed;
  std::map<Request::Kind, bool> refused;
  std::shared_ptr<ActionScheduler> scheduler = makeScheduler();
};

TEST_F(ActionSchedulerTest, EmptyListCallsNothing) {
  scheduler->run({});
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(ActionSchedulerTest, DelayedRequestIsGatedWhenItFallsDue) {
  const struct {
    const char* name;
    bool refusedAtRun;
    bool refusedWhenDue;
    bool performed;
  } cases[] = {
      {"permitted throughout", false, false, true},
      {"refused by the time it is due", false, true, false},
      {"permitted again by the time it is due", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    // The gate must not be asked about the battery here: in the third case it would refuse now,
    // yet the request is performed once it falls due.
    refused = {{Request::Kind::battery, c.refusedAtRun}};
    scheduler->run({Action(Request::connectionStatus()), Action(Request::battery(), 0.3)});
    EXPECT_THAT(calls,
                ElementsAre("permits connectionStatus", "perform connectionStatus", "after 0.3"));

    calls.clear();
    refused = {{Request::Kind::battery, c.refusedWhenDue}};
    fireDelayed();
    if (c.performed) {
      EXPECT_THAT(calls, ElementsAre("permits battery", "perform battery"));
    } else {
      EXPECT_THAT(calls, ElementsAre("permits battery"));
    }
  }
}

// Zero, negative zero, negative values and NaN all fail the comparison delay > 0 and go out within
// run. A check written as "not delay <= 0" would make NaN wait.
TEST_F(ActionSchedulerTest, OnlyPositiveDelaysAreWaitedFor) {
  const struct {
    double delay;
    bool waits;
  } cases[] = {
      {0, false},    {-0.0, false}, {-1, false}, {std::numeric_limits<double>::quiet_NaN(), false},
      {0.001, true}, {1.3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delay);
    calls.clear();
    // Waiting cases never fire their work, so it is dropped here to keep the size check at one.
    delayed.clear();
    scheduler->run({Action(Request::linkStatus(), c.delay)});
    if (c.waits) {
      EXPECT_THAT(calls, ElementsAre("after " + PrintToString(c.delay)));
      ASSERT_EQ(delayed.size(), 1U);
      EXPECT_EQ(delayed[0].seconds, c.delay);
    } else {
      EXPECT_THAT(calls, ElementsAre("permits linkStatus", "perform linkStatus"));
    }
  }
}

TEST_F(ActionSchedulerTest, RefusedImmediateRequestIsDropped) {
  refused = {{Request::Kind::battery, true}};
  scheduler->run({Action(Request::battery())});
  EXPECT_THAT(calls, ElementsAre("permits battery"));
  EXPECT_THAT(delayed, IsEmpty());
}

TEST_F(ActionSchedulerTest, ImmediateRequestsRunInListOrderEachBehindItsOwnGate) {
  const Bytes address = testing::hex("11 22 33 44 55 66");
  // Refusing the middle request shows that a refusal does not stop the rest of the list.
  refused = {{Request::Kind::battery, true}};
  scheduler->run({Action(Request::connectionStatus()), Action(Request::battery()),
                  Action(Request::openLink(address))});
  EXPECT_THAT(calls, ElementsAre("permits connectionStatus", "perform connectionStatus",
                                 "permits battery", "permits openLink(11 22 33 44 55 66)",
                                 "perform openLink(11 22 33 44 55 66)"));
}

TEST_F(ActionSchedulerTest, DelayedRequestsAreHandedOnInListOrderWithTheirOwnCopies) {
  {
    // The list dies at the end of this scope, so the delayed work must own its request, address
    // bytes included.
    const std::vector<Action> actions{Action(Request::connectionStatus(), 1.0),
                                      Action(Request::closeLink(testing::hex("01 02")), 0.5),
                                      Action(Request::battery(), 1.3)};
    scheduler->run(actions);
  }
  EXPECT_THAT(calls, ElementsAre("after 1", "after 0.5", "after 1.3"));
  calls.clear();
  // Work fires in the order it was handed on, not by delay, so the 1.0 s request comes before the
  // 0.5 s one.
  fireDelayed();
  EXPECT_THAT(calls, ElementsAre("permits connectionStatus", "perform connectionStatus",
                                 "permits closeLink(01 02)", "perform closeLink(01 02)",
                                 "permits battery", "perform battery"));
}

TEST_F(ActionSchedulerTest, DelayedWorkKeepsTheSchedulerAlive) {
  scheduler->run({Action(Request::battery(), 0.3), Action(Request::linkStatus(), 2)});
  const std::weak_ptr<ActionScheduler> watch = scheduler;
  // From here on only the stored work can keep the scheduler alive.
  scheduler.reset();
  EXPECT_FALSE(watch.expired());

  calls.clear();
  fireDelayed();
  EXPECT_THAT(calls, ElementsAre("permits battery", "perform battery", "permits linkStatus",
                                 "perform linkStatus"));
  // fireDelayed destroyed the callables on return, and the last owners went with them.
  EXPECT_TRUE(watch.expired());
}

TEST_F(ActionSchedulerTest, SchedulerOutsideASharedPtrStillDeliversDelayedWork) {
  {
    // No shared pointer owns this scheduler and it is destroyed before its work fires, so the work
    // cannot depend on the object still existing.
    ActionScheduler local(
        [this](double seconds, std::function<void()> work) {
          delayed.push_back({seconds, std::move(work)});
        },
        [](const Request&) { return true; },
        [this](const Request& request) { calls.push_back("perform " + PrintToString(request)); });
    local.run({Action(Request::battery(), 0.3)});
  }
  fireDelayed();
  EXPECT_THAT(calls, ElementsAre("perform battery"));
}

TEST_F(ActionSchedulerTest, MissingCallbacksSendNothing) {
  auto bare = std::make_shared<ActionScheduler>(nullptr, nullptr, nullptr);
  bare->run({Action(Request::battery()), Action(Request::linkStatus(), 1)});

  // A missing gate counts as a refusal: perform is set here but must not be reached.
  auto ungated = std::make_shared<ActionScheduler>(
      nullptr, nullptr,
      [this](const Request& request) { calls.push_back("perform " + PrintToString(request)); });
  ungated->run({Action(Request::battery())});
  EXPECT_THAT(calls, IsEmpty());
}

}  // namespace
}  // namespace quillby
