#include "backends/linux/rules/desktop_entry.h"

namespace quillby {

std::string DesktopEntry::escapeString(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string DesktopEntry::execValue(const std::filesystem::path& program) {
  // Always quoted: then only these four characters are special inside, whatever the path holds.
  std::string quoted = "\"";
  for (const char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The string escapes are undone before the quoting is read, so they go on last.
  return escapeString(quoted);
}

std::string DesktopEntry::launchLines(const std::filesystem::path& program) {
  return "Exec=" + execValue(program) + "\nTryExec=" + escapeString(program.string()) + "\n";
}

}  // namespace quillby
