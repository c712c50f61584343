#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ports/system_log.h"

namespace quillby {

// The system log on Linux: the systemd journal, with the application's mark and the category as
// fields of their own (QUILLBY_SUBSYSTEM=local.quillby, QUILLBY_CATEGORY), so `journalctl
// QUILLBY_CATEGORY=dongle` finds them. The fields keep their names: journal queries use them.
class JournalLog final : public SystemLog {
 public:
  // Takes one entry as its fields, each "NAME=value".
  using Sink = std::function<void(const std::vector<std::string>& fields)>;

  // echoToTerminal: also write each line to standard error when that is a terminal (the
  // application started by hand); the device commands keep their terminal output to themselves.
  explicit JournalLog(bool echoToTerminal = false, Sink sink = sendToJournal);

  void write(const std::string& category, LogLevel level, const std::string& message) override;

  // The journal's own sink: the entry to journald's socket, as sendTo does.
  static void sendToJournal(const std::vector<std::string>& fields);
  // The entry as one datagram to the socket at path, in the journal's native protocol. Written
  // here rather than by libsystemd's sd_journal_sendv, whose first call maps a quarter of a
  // megabyte of that library for the life of the tray application. Fails silently: there may be
  // no journal, and a log line is not worth failing for.
  static void sendTo(const std::string& path, const std::vector<std::string>& fields);
  // The datagram: each field "NAME=value" a line of its own, but one whose value holds a line
  // break as its name's line, the value's length (64 bits, little-endian), the value and a line
  // break. A field without '=' is no field and is left out.
  static std::string datagram(const std::vector<std::string>& fields);

 private:
  bool echo_;
  Sink sink_;
};

}  // namespace quillby
