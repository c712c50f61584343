#include "dispatch/serial_queue.h"

#include <gtest/gtest.h>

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
    auto queue = makeSerialQueue("test.order");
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

TEST(SerialQueue, CanBeLetGoFromItsOwnWorkItem) {
  // The queue's last owner is a work item: the thread must not wait for itself, and work queued
  // behind that item still runs.
  std::promise<void> firstDone;
  std::promise<void> secondDone;
  auto queue = makeSerialQueue("test.self");
  auto* raw = queue.get();
  std::promise<void> go;
  auto goFuture = go.get_future().share();
  raw->post([goFuture, owner = std::move(queue), &firstDone]() mutable {
    goFuture.wait();
    owner.reset();
    firstDone.set_value();
  });
  raw->post([&secondDone] { secondDone.set_value(); });
  go.set_value();
  firstDone.get_future().wait();
  secondDone.get_future().wait();
}

TEST(SerialQueue, LastReferenceHeldByTheWorkItemItselfGoesWithIt) {
  std::promise<void> done;
  auto queue = std::make_shared<SerialQueue>("test.capture");
  EXPECT_EQ(queue->label(), "test.capture");
  std::weak_ptr<SerialQueue> watch = queue;
  auto* raw = queue.get();
  std::promise<void> go;
  auto goFuture = go.get_future().share();
  raw->post([goFuture, keep = std::move(queue)] { goFuture.wait(); });
  raw->post([&done] { done.set_value(); });
  go.set_value();
  done.get_future().wait();
  // The first item, and with it the queue, was destroyed on the worker thread before the second
  // item ran.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace quillby
