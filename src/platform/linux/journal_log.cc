/*
 * Sends each log line to the systemd journal as structured fields and, if asked, repeats it on the
 * terminal.
 */
#include "platform/linux/journal_log.h"

#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstdio>

namespace quillby {

// The terminal test is made once, so redirecting standard error later changes nothing.
JournalLog::JournalLog(bool echoToTerminal)
    : echo_(echoToTerminal && ::isatty(STDERR_FILENO) == 1) {}

void JournalLog::write(const std::string& category, LogLevel level, const std::string& message) {
  // Every level except error is recorded as informational.
  const int priority = level == LogLevel::error ? LOG_ERR : LOG_INFO;
  // Passed as arguments, never as the format: a message is data.
  sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%i", priority,
                  "SYSLOG_IDENTIFIER=quillby", "QUILLBY_SUBSYSTEM=local.quillby",
                  "QUILLBY_CATEGORY=%s", category.c_str(), nullptr);
  if (echo_) std::fprintf(stderr, "quillby %s: %s\n", category.c_str(), message.c_str());
}

}  // namespace quillby
