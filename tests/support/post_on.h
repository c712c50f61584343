#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "emulator/dongle_emulator.h"
#include "ports/main_queue.h"

namespace quillby::testing {

// Lets an emulator keep its time and thread on a main queue.
inline DongleEmulator::Post postOn(std::shared_ptr<MainQueue> queue) {
  return [queue = std::move(queue)](double seconds, std::function<void()> work) {
    queue->postAfter(seconds, std::move(work));
  };
}

}  // namespace quillby::testing
