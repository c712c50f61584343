#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ports/system_log.h"

namespace quillby {

// A system log that keeps the latest entries written, for tests and transcripts. Thread-safe.
class SimSystemLog final : public SystemLog {
 public:
  struct Entry {
    std::string category;
    LogLevel level;
    std::string message;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Called with every entry as it is written (on the writer's thread), after it is recorded.
  std::function<void(const Entry&)> onEntry = [](const Entry&) {};

  void write(const std::string& category, LogLevel level, const std::string& message) override {
    Entry entry{category, level, message};
    {
      const std::lock_guard lock(mutex_);
      if (keep_ > 0) {
        if (entries_.size() == keep_) entries_.pop_front();
        entries_.push_back(entry);
      }
    }
    onEntry(entry);
  }

  // Oldest first, at most kept() of them.
  std::vector<Entry> entries() const {
    const std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
  }

  // How many entries entries() keeps (1024 at first); 0 keeps none, for long runs that listen
  // through onEntry.
  void keep(std::size_t latest) {
    const std::lock_guard lock(mutex_);
    keep_ = latest;
    while (entries_.size() > keep_) entries_.pop_front();
  }
  std::size_t kept() const {
    const std::lock_guard lock(mutex_);
    return keep_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
  std::size_t keep_ = 1024;
};

}  // namespace quillby
