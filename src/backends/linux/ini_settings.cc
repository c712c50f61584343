#include "backends/linux/ini_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "backends/linux/file_contents.h"
#include "text/text_lines.h"

namespace quillby {
namespace {

constexpr std::string_view generalGroup = "[General]";

// Qt marks its own types with a leading '@' and doubles one that a text starts with.
std::string withoutTypeMark(std::string text) {
  if (text.starts_with("@@")) text.erase(0, 1);
  return text;
}

void appendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// "\x" and up to four hex digits, as Qt writes a character it does not write as it is.
std::size_t appendHexEscape(std::string& out, std::string_view digits) {
  std::size_t used = 0;
  unsigned code = 0;
  for (; used < std::min<std::size_t>(digits.size(), 4); ++used) {
    const char c = digits[used];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) break;
    code = code * 16 + static_cast<unsigned>(digit);
  }
  appendUtf8(out, code);
  return used;
}

char escaped(char next) {
  switch (next) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case '0':
      return '\0';
    default:
      return next;
  }
}

// A value as Qt writes a text: backslash escapes anywhere, double quotes around what must stay as
// it is, and a semicolon outside them starting a comment.
std::string unescaped(std::string_view value) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      if (next == 'x') {
        i += appendHexEscape(out, value.substr(i + 1));
      } else {
        out += escaped(next);
      }
    } else if (c == ';' && !quoted) {
      return withoutTypeMark(std::string(trimmed(out)));
    } else {
      out += c;
    }
  }
  return withoutTypeMark(std::move(out));
}

// Quotes where Qt would, so that QSettings reads the text back whole: a comma would make it a
// list, a semicolon a comment, and spaces at either end would be trimmed away.
std::string quoted(std::string_view value) {
  std::string text = value.starts_with('@') ? "@" + std::string(value) : std::string(value);
  const bool plain =
      trimmed(text) == text && text.find_first_of(",;=\"\\\n\r\t") == std::string::npos;
  if (plain) return text;
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

bool plainKey(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
  });
}

bool isGroup(std::string_view text) {
  return text.starts_with('[');
}

// The key a line of the [General] group sets, if it sets one.
std::optional<std::string_view> keyOf(std::string_view text) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(text.substr(0, equals));
}

std::vector<std::string> fileLines(const std::filesystem::path& file) {
  const auto text = fileContents(file).value_or(std::string());
  const auto lines = linesOf(text);
  return {lines.begin(), lines.end()};
}

// The key's line replaced, or added at the end of the [General] group, which is made first in the
// file when there is none. Lines before any group belong to it, as Qt reads them.
void place(std::vector<std::string>& lines, std::string_view key, std::string line) {
  bool general = true;
  std::optional<std::size_t> end;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto text = trimmed(lines[i]);
    if (isGroup(text)) {
      general = text == generalGroup;
      if (general) end = i + 1;
    } else if (general && keyOf(text) == key) {
      lines[i] = std::move(line);
      return;
    } else if (general && !text.empty()) {
      end = i + 1;
    }
  }
  if (end) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*end), std::move(line));
    return;
  }
  std::vector<std::string> group{std::string(generalGroup), std::move(line)};
  if (!lines.empty()) group.emplace_back();
  lines.insert(lines.begin(), group.begin(), group.end());
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const auto written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Written beside the file and renamed over it: a reader or a crash sees the old file or the new.
void replace(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return;
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), file.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace

IniSettings::IniSettings(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> IniSettings::get(std::string_view key) const {
  bool general = true;
  for (const auto& line : fileLines(file_)) {
    const auto text = trimmed(line);
    if (isGroup(text)) {
      general = text == generalGroup;
      continue;
    }
    if (!general || keyOf(text) != key) continue;
    return unescaped(trimmed(text.substr(text.find('=') + 1)));
  }
  return std::nullopt;
}

void IniSettings::set(std::string_view key, std::string_view value) {
  if (!plainKey(key)) return;
  auto lines = fileLines(file_);
  place(lines, key, std::string(key) + "=" + quoted(value));
  replace(file_, lines);
}

void IniSettings::clear() {
  std::error_code error;
  std::filesystem::remove(file_, error);
  // Fails, as it should, while the folder holds anything else.
  std::filesystem::remove(file_.parent_path(), error);
}

}  // namespace quillby
