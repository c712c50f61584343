#pragma once

#include <functional>
#include <vector>

#include "ports/wake_notifier.h"

namespace quillby {

// Wakes when told to; runs the observers at once on the caller's thread (the main one).
class SimWakeNotifier : public WakeNotifier {
 public:
  void observeWake(std::function<void()> observer) override {
    observers_.push_back(std::move(observer));
  }
  void wake() {
    for (const auto& observer : observers_) observer();
  }
  std::size_t observerCount() const { return observers_.size(); }

 private:
  std::vector<std::function<void()>> observers_;
};

}  // namespace quillby
