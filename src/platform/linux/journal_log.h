#pragma once

#include <string>

#include "platform/system_log.h"

namespace quillby {

// The system log on Linux: the systemd journal, with the subsystem and category as fields of
// their own (QUILLBY_SUBSYSTEM, QUILLBY_CATEGORY), so `journalctl QUILLBY_CATEGORY=dongle` finds
// them.
class JournalLog final : public SystemLog {
 public:
  void write(const std::string& category, LogLevel level, const std::string& message) override;
};

}  // namespace quillby
