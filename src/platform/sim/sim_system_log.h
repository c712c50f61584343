#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system_log.h"

namespace quillby {

// A system log that keeps what is written, for tests and transcripts. Thread-safe.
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
      entries_.push_back(entry);
    }
    onEntry(entry);
  }

  std::vector<Entry> entries() const {
    const std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace quillby
