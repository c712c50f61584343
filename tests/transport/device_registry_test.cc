/*
 * Plays scripted additions and removals against a registry of integer handles and checks its
 * visible state after each step. The builder functions pack a call with its expected results, and
 * play applies the steps in order to one registry, so every expectation depends on the steps
 * before it.
 */
#include "transport/device_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillby {
namespace {

using Registry = DeviceRegistry<int>;
using Addition = Registry::Addition;
using Removal = Registry::Removal;
using Ids = std::vector<std::int64_t>;

// One step on a registry of integer handles and what must hold after it.
struct Step {
  enum { add, remove } op;
  int handle;
  std::optional<DeviceKind> kind;  // for add
  // Set by the add builders and dereferenced by play for add steps; removal is its counterpart for
  // remove steps.
  std::optional<Addition> addition;
  std::optional<Removal> removal;
  std::optional<int> current;
  Ids others;
};

Step addDongle(int h, Addition a, int current, Ids others = {}) {
  return {Step::add, h, DeviceKind::dongle(), a, {}, current, std::move(others)};
}
Step addOther(int h, std::int64_t product, std::optional<int> current, Ids others) {
  return {Step::add,        h, DeviceKind::otherShokz(product), Addition::other, {}, current,
          std::move(others)};
}
Step remove(int h, Removal r, std::optional<int> current, Ids others = {}) {
  return {Step::remove, h, {}, {}, r, current, std::move(others)};
}

void play(const std::vector<Step>& steps) {
  Registry registry;
  int index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << index++);
    if (step.op == Step::add) {
      EXPECT_EQ(registry.add(step.handle, *step.kind), *step.addition);
    } else {
      EXPECT_EQ(registry.remove(step.handle), *step.removal);
    }
    EXPECT_EQ(registry.current(), step.current);
    // A registry has a dongle exactly when it has a current handle, so the step carries no
    // separate expectation for it.
    EXPECT_EQ(registry.hasDongle(), step.current.has_value());
    EXPECT_EQ(registry.otherProductIDs(), step.others);
  }
}

TEST(DeviceRegistry, StartsEmptyAndRemovingAnythingIsUnknown) {
  play({remove(1, Removal::unknown(), std::nullopt), remove(-3, Removal::unknown(), std::nullopt)});
}

TEST(DeviceRegistry, NewestDongleIsCurrentAndTheOneBeforeReturns) {
  // The flag in Removal::dongle tells whether the last dongle went: removing 2 gives false because
  // 1 is left, and removing 1 then gives true.
  play({addDongle(1, Addition::firstDongle, 1), addDongle(2, Addition::anotherDongle, 2),
        remove(2, Removal::dongle(false), 1), remove(1, Removal::dongle(true), std::nullopt)});
}

TEST(DeviceRegistry, RemovingTheOlderDongleKeepsTheNewerCurrent) {
  play({addDongle(1, Addition::firstDongle, 1), addDongle(2, Addition::anotherDongle, 2),
        remove(1, Removal::dongle(false), 2), remove(2, Removal::dongle(true), std::nullopt)});
}

TEST(DeviceRegistry, SameDongleTwiceIsStoredTwice) {
  // Each removal takes one entry, so handle 1 added twice stays current after the first removal
  // and is unknown only at the third.
  play({addDongle(1, Addition::firstDongle, 1), addDongle(1, Addition::anotherDongle, 1),
        remove(1, Removal::dongle(false), 1), remove(1, Removal::dongle(true), std::nullopt),
        remove(1, Removal::unknown(), std::nullopt)});
}

TEST(DeviceRegistry, OtherDevicesKeepArrivalOrderAndDuplicatesWithoutTouchingDongles) {
  // Handles 10, 11 and 12 bring products 5, 7 and 5. Removal goes by handle, so taking out 10
  // leaves the 5 that came with 12.
  play({addOther(10, 5, std::nullopt, {5}), addDongle(1, Addition::firstDongle, 1, {5}),
        addOther(11, 7, 1, {5, 7}), addOther(12, 5, 1, {5, 7, 5}),
        remove(11, Removal::other(), 1, {5, 5}), remove(10, Removal::other(), 1, {5}),
        remove(1, Removal::dongle(true), std::nullopt, {5})});
}

TEST(DeviceRegistry, HandleInBothListsLeavesTheOthersFirst) {
  play({addDongle(1, Addition::firstDongle, 1), addOther(1, 9, 1, {9}),
        remove(1, Removal::other(), 1), remove(1, Removal::dongle(true), std::nullopt)});
}

TEST(DeviceRegistryRemoval, EqualityLooksAtTheFlagOnlyForDongles) {
  EXPECT_EQ(Removal::dongle(true), Removal::dongle(true));
  EXPECT_NE(Removal::dongle(true), Removal::dongle(false));
  EXPECT_EQ(Removal::other(), Removal::other());
  EXPECT_NE(Removal::other(), Removal::unknown());
  EXPECT_NE(Removal::dongle(false), Removal::unknown());
}

}  // namespace
}  // namespace quillby
