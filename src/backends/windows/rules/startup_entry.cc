#include "backends/windows/rules/startup_entry.h"

#include "backends/windows/rules/windows_paths.h"

namespace quillby::StartupEntry {

std::string commandLine(const std::filesystem::path& program) {
  const std::string path = WindowsPaths::native(program);
  if (path.empty() || path.find('"') != std::string::npos) return {};
  return '"' + path + '"';
}

std::string program(std::string_view commandLine) {
  if (!commandLine.empty() && commandLine.front() == '"') {
    const auto end = commandLine.find('"', 1);
    return std::string(commandLine.substr(1, end == std::string_view::npos ? end : end - 1));
  }
  return std::string(commandLine.substr(0, commandLine.find(' ')));
}

bool isTurnedOff(std::string_view approvedValue) {
  // Explorer writes 12 bytes; a shorter value is none of its own.
  constexpr std::size_t size = 12;
  if (approvedValue.size() < size) return false;
  return (static_cast<unsigned char>(approvedValue.front()) & 1U) != 0;
}

AutostartState state(bool hasRunValue, std::string_view approvedValue) {
  if (!hasRunValue) return AutostartState::off;
  // Turned off by the user: it waits for the user to turn it on again, which Quillby never does
  // in the user's place.
  if (isTurnedOff(approvedValue)) return AutostartState::waitingForApproval;
  return AutostartState::on;
}

}  // namespace quillby::StartupEntry
