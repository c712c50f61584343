/*
 * Keeps log messages in memory as "category: message" lines, leaving out the level, for tests to
 * inspect afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "ports/system_log.h"

namespace quillby {

class RecordingLog final : public SystemLog {
 public:
  void write(const std::string& category, LogLevel, const std::string& message) override {
    lines.push_back(category + ": " + message);
  }
  std::vector<std::string> lines;
};

}  // namespace quillby
