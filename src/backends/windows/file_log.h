#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "ports/system_log.h"

namespace quillby {

// The system log on Windows: a file of the user's, %LOCALAPPDATA%\Quillby\quillby.log, where the
// user and whoever helps them look, readable in any editor. A line an entry: the time (UTC), the
// process, the application's mark and the category, the level, the message. Every process of the
// user appends to the same file; past maxSize it becomes quillby.log.old (the one before goes),
// so the two together stay small. A line that cannot be written is lost: a log line is not worth
// failing for.
class FileLog final : public SystemLog {
 public:
  static constexpr std::uintmax_t maxSize = std::uintmax_t{256} * 1024;

  explicit FileLog(std::filesystem::path path, std::function<std::string()> timeNow = utcTimeNow);

  void write(const std::string& category, LogLevel level, const std::string& message) override;

  // The line as it is written, with its line break.
  static std::string line(const std::string& time, unsigned long process,
                          const std::string& category, LogLevel level, const std::string& message);
  static std::string utcTimeNow();

 private:
  std::filesystem::path path_;
  std::function<std::string()> timeNow_;
};

}  // namespace quillby
