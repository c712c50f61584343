#include "backends/linux/rules/desktop_entry.h"

#include "backends/linux/rules/menu_entry.h"
#include "text/text_lines.h"

namespace quillby {
namespace {

// A value with the string type's own escapes undone; the Exec quoting's are kept.
std::string unescapeString(std::string_view value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      unescaped += value[i];
      continue;
    }
    switch (const char next = value[++i]) {
      case 's':
        unescaped += ' ';
        break;
      case 'n':
        unescaped += '\n';
        break;
      case 't':
        unescaped += '\t';
        break;
      case 'r':
        unescaped += '\r';
        break;
      case '\\':
        unescaped += '\\';
        break;
      default:
        // Not the string type's: the Exec quoting's own, read below.
        unescaped += '\\';
        unescaped += next;
    }
  }
  return unescaped;
}

// The first argument of an Exec value, as execValue writes it (a quoted path with \", \`, \$ and
// \\ escaped and % doubled), or a plain word.
std::string execProgram(std::string_view value) {
  const std::string unescaped = unescapeString(value);
  std::string program;
  if (!unescaped.empty() && unescaped[0] == '"') {
    for (std::size_t i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
      if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
      program += unescaped[i];
    }
  } else {
    program = unescaped.substr(0, unescaped.find(' '));
  }
  std::string out;
  for (std::size_t i = 0; i < program.size(); ++i) {
    out += program[i];
    if (program[i] == '%' && i + 1 < program.size() && program[i + 1] == '%') ++i;
  }
  return out;
}

void readKey(std::string_view key, std::string_view value, DesktopEntry::Launch& launch) {
  if (key == "Exec") launch.program = execProgram(value);
  if (key == "Hidden" && value == "true") launch.switchedOff = true;
  if (key == "X-GNOME-Autostart-enabled" && value == "false") launch.switchedOff = true;
}

}  // namespace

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

std::string DesktopEntry::menuEntry(const std::filesystem::path& program) {
  // The package's entry starts `quillby` from PATH; this one starts exactly its own copy.
  constexpr std::string_view packagedLaunch = "Exec=quillby\n";
  std::string entry(packagedMenuEntry());
  const auto launch = entry.find(packagedLaunch);
  if (launch == std::string::npos) return entry + launchLines(program);
  return entry.replace(launch, packagedLaunch.size(), launchLines(program));
}

std::string DesktopEntry::autostartEntry(const std::filesystem::path& program) {
  return menuEntry(program) + "X-GNOME-Autostart-enabled=true\n";
}

DesktopEntry::Launch DesktopEntry::readLaunch(std::string_view entry) {
  Launch launch;
  bool inMainGroup = false;
  for (const std::string_view line : linesOf(entry)) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      inMainGroup = text == "[Desktop Entry]";
      continue;
    }
    const auto equals = text.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    readKey(trimmed(text.substr(0, equals)), trimmed(text.substr(equals + 1)), launch);
  }
  return launch;
}

}  // namespace quillby
