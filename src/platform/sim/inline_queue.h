#pragma once

#include <memory>

#include "platform/dispatch.h"

namespace quillby {

// A queue that runs each piece of work at once, on the caller's thread, before async() returns.
// Used where a simulation wants work that would otherwise hop threads to happen deterministically.
std::shared_ptr<DispatchQueue> makeInlineQueue();

}  // namespace quillby
