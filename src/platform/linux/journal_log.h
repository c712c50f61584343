#pragma once

#include <string>

#include "platform/system_log.h"

namespace quillby {

// The system log on Linux: the systemd journal, with the subsystem and category as fields of
// their own (QUILLBY_SUBSYSTEM, QUILLBY_CATEGORY), so `journalctl QUILLBY_CATEGORY=dongle` finds
// them.
class JournalLog final : public SystemLog {
 public:
  // echoToTerminal: also write each line to standard error when that is a terminal (the
  // application started by hand); the device commands keep their terminal output to themselves.
  explicit JournalLog(bool echoToTerminal = false);

  void write(const std::string& category, LogLevel level, const std::string& message) override;

 private:
  bool echo_;
};

}  // namespace quillby
