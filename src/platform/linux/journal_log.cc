#include "platform/linux/journal_log.h"

#include <syslog.h>
#include <systemd/sd-journal.h>

namespace quillby {

void JournalLog::write(const std::string& category, LogLevel level, const std::string& message) {
  const int priority = level == LogLevel::error ? LOG_ERR : LOG_INFO;
  // Passed as arguments, never as the format: a message is data.
  sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%i", priority,
                  "SYSLOG_IDENTIFIER=quillby", "QUILLBY_SUBSYSTEM=local.quillby",
                  "QUILLBY_CATEGORY=%s", category.c_str(), nullptr);
}

}  // namespace quillby
