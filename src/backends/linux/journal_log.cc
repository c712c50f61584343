/*
 * Turns each log entry into "NAME=value" fields for the sink, which is the journal unless the
 * constructor was given another, and then optionally echoes it to standard error.
 */
#include "backends/linux/journal_log.h"

#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace quillby {

// The terminal check is made once, here; redirecting standard error later does not change the
// choice.
JournalLog::JournalLog(bool echoToTerminal, Sink sink)
    : echo_(echoToTerminal && ::isatty(STDERR_FILENO) == 1), sink_(std::move(sink)) {}

void JournalLog::write(const std::string& category, LogLevel level, const std::string& message) {
  const int priority = level == LogLevel::error ? LOG_ERR : LOG_INFO;
  sink_({"MESSAGE=" + message, "PRIORITY=" + std::to_string(priority), "SYSLOG_IDENTIFIER=quillby",
         "QUILLBY_SUBSYSTEM=local.quillby", "QUILLBY_CATEGORY=" + category});
  if (echo_) std::fprintf(stderr, "quillby %s: %s\n", category.c_str(), message.c_str());
}

// Fields as counted bytes, never through a format: a message is data, newlines and all.
void JournalLog::sendToJournal(const std::vector<std::string>& fields) {
  // These point into the strings of fields without copying, so fields must outlive the send call.
  std::vector<iovec> parts;
  parts.reserve(fields.size());
  for (const auto& field : fields) {
    parts.push_back({const_cast<char*>(field.data()), field.size()});
  }
  sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
}

}  // namespace quillby
