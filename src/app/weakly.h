#pragma once

#include <functional>
#include <memory>

namespace quillby {

// A callback that runs method on target while target lives, and does nothing after: callbacks
// installed in longer-lived parts refer to their owner without owning it.
template <class T>
std::function<void()> weakly(const std::shared_ptr<T>& target, void (T::*method)()) {
  return [self = std::weak_ptr<T>(target), method] {
    if (const auto living = self.lock()) ((*living).*method)();
  };
}

}  // namespace quillby
