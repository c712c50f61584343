#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ports/system_log.h"

namespace quillby {

// The system log on Linux: the systemd journal, with the subsystem and category as fields of
// their own (QUILLBY_SUBSYSTEM, QUILLBY_CATEGORY), so `journalctl QUILLBY_CATEGORY=dongle` finds
// them.
class JournalLog final : public SystemLog {
 public:
  // Takes one entry as its fields, each "NAME=value".
  using Sink = std::function<void(const std::vector<std::string>& fields)>;

  // echoToTerminal: also write each line to standard error when that is a terminal (the
  // application started by hand); the device commands keep their terminal output to themselves.
  explicit JournalLog(bool echoToTerminal = false, Sink sink = sendToJournal);

  void write(const std::string& category, LogLevel level, const std::string& message) override;

  // The journal's own sink.
  static void sendToJournal(const std::vector<std::string>& fields);

 private:
  bool echo_;
  Sink sink_;
};

}  // namespace quillby
