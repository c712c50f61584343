/*
 * Stores nothing: work runs inside async(), so nested posts recurse and exceptions reach the
 * poster.
 */
#include "platform/sim/inline_queue.h"

namespace quillby {
namespace {

class InlineQueue final : public DispatchQueue {
 public:
  void async(std::function<void()> work) override { work(); }
};

}  // namespace

std::shared_ptr<DispatchQueue> makeInlineQueue() {
  return std::make_shared<InlineQueue>();
}

}  // namespace quillby
