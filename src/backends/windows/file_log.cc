#include "backends/windows/file_log.h"

#include <windows.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "clock/clock_text.h"

namespace quillby {

FileLog::FileLog(std::filesystem::path path, std::function<std::string()> timeNow)
    : path_(std::move(path)), timeNow_(std::move(timeNow)) {}

std::string FileLog::utcTimeNow() {
  return ClockText::isoUtc(std::chrono::system_clock::now());
}

std::string FileLog::line(const std::string& time, unsigned long process,
                          const std::string& category, LogLevel level, const std::string& message) {
  std::string text = time + " quillby[" + std::to_string(process) + "] local.quillby." + category +
                     (level == LogLevel::error ? " error: " : " info: ");
  // One entry, one line: a line break inside a message would pass for an entry of its own.
  for (const char c : message) text += c == '\n' || c == '\r' ? ' ' : c;
  return text + "\r\n";
}

void FileLog::write(const std::string& category, LogLevel level, const std::string& message) {
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  if (std::filesystem::file_size(path_, error) >= maxSize && !error) {
    auto old = path_;
    old += L".old";
    // Another process may have moved it already: then this one writes to the new file.
    MoveFileExW(path_.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  // Appends from several processes land whole, each at the end as it stands.
  HANDLE file = CreateFileW(path_.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const auto text = line(timeNow_(), GetCurrentProcessId(), category, level, message);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace quillby
