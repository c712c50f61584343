#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quillby {

// Calls a copy of callback, so that the callback may replace or clear itself, or end the object
// that holds it, while it runs. An empty callback does nothing.
template <class... Parameters, class... Arguments>
void callCopy(const std::function<void(Parameters...)>& callback, Arguments&&... arguments) {
  const auto copy = callback;
  if (copy) copy(std::forward<Arguments>(arguments)...);
}

// A callback that runs method on target while target lives, and does nothing after: callbacks
// installed in longer-lived parts refer to their owner without owning it.
template <class T, class... Parameters>
std::function<void(Parameters...)> weakly(const std::shared_ptr<T>& target,
                                          void (T::*method)(Parameters...)) {
  return [self = std::weak_ptr<T>(target), method](Parameters... arguments) {
    if (const auto living = self.lock()) {
      ((*living).*method)(std::forward<Parameters>(arguments)...);
    }
  };
}

}  // namespace quillby
