#pragma once

#include <string>

namespace quillby {

enum class LogLevel { info, error };

// The system log. Every message is marked as the application's ("local.quillby"); the category says
// which part wrote it ("state" for the headset monitor, "dongle" for the dongle channel).
class SystemLog {
 public:
  virtual ~SystemLog() = default;
  virtual void write(const std::string& category, LogLevel level, const std::string& message) = 0;
};

}  // namespace quillby
