#include "dispatch/serial_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace quillby {
namespace {

TEST(SerialQueue, RunsWorkInSubmissionOrderOffTheCallersThread) {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  {
    auto queue = std::make_shared<SerialQueue>("test.order");
    EXPECT_EQ(queue->label(), "test.order");
    for (int i = 0; i < 50; ++i) {
      queue->post([&, i] {
        const std::lock_guard lock(mutex);
        order.push_back(i);
        threads.push_back(std::this_thread::get_id());
      });
    }
  }  // letting go finishes every queued item first
  ASSERT_EQ(order.size(), 50U);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  for (const auto& id : threads) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(id, threads.front());
  }
}

TEST(SerialQueue, FinishesQueuedWorkWhenLetGoWhileBusy) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> started;
  bool lastRan = false;
  auto queue = makeSerialQueue("test.busy");
  queue->post([&] {
    started.set_value();
    released.wait();
  });
  queue->post([&] { lastRan = true; });
  started.get_future().wait();
  std::thread letGo([&queue] { queue.reset(); });
  release.set_value();
  letGo.join();
  EXPECT_TRUE(lastRan);
}

// The queue's last owner is one of its work items: the thread must not wait for itself, the queue
// goes on that thread, and work queued behind that item still runs there. A thread that waited
// for itself would hang: the deadline makes that a failure.
TEST(SerialQueue, ItsLastOwnerMayBeOneOfItsOwnWorkItems) {
  struct Case {
    const char* name;
    // Whether the item lets the queue go in its body, or only by being destroyed once it ran.
    bool inItsBody;
  };
  for (const auto& c :
       {Case{"let go in the item's body", true}, Case{"held by the item, gone with it", false}}) {
    SCOPED_TRACE(c.name);
    auto queue = std::make_shared<SerialQueue>("test.self");
    const std::weak_ptr<SerialQueue> watch = queue;
    auto* raw = queue.get();
    std::promise<void> go;
    auto goFuture = go.get_future().share();
    struct Second {
      std::thread::id thread;
      bool queueGone = false;
    };
    // Shared with the items: a promise may still be finishing its set_value when its future wakes.
    const auto first = std::make_shared<std::promise<std::thread::id>>();
    const auto second = std::make_shared<std::promise<Second>>();
    auto firstRan = first->get_future();
    auto secondRan = second->get_future();
    raw->post([goFuture, owner = std::move(queue), first, inItsBody = c.inItsBody]() mutable {
      goFuture.wait();
      if (inItsBody) owner.reset();
      first->set_value(std::this_thread::get_id());
    });
    raw->post([second, watch] {
      second->set_value({std::this_thread::get_id(), watch.expired()});
    });
    go.set_value();

    ASSERT_EQ(secondRan.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto firstThread = firstRan.get();
    const auto [secondThread, queueGone] = secondRan.get();
    EXPECT_EQ(secondThread, firstThread);
    EXPECT_NE(secondThread, std::this_thread::get_id());
    EXPECT_TRUE(queueGone);
  }
}

}  // namespace
}  // namespace quillby
