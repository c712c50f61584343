/*
 * Answers each lookup by scanning the file from the top and decoding the first matching line of a
 * [General] group. A file that cannot be opened yields no lines, and so no value.
 */
#include "backends/linux/ini_settings_reader.h"

#include <fstream>
#include <utility>

namespace quillby {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// A value as Qt writes a text: as it is, or in double quotes with backslash escapes.
std::string unquoted(std::string_view value) {
  // Without a quote at both ends the text is returned untouched, backslashes included.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string out;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // A backslash right before the closing quote has nothing to escape and is kept as a character.
    if (value[i] != '\\' || i + 2 >= value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace

IniSettingsReader::IniSettingsReader(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> IniSettingsReader::get(std::string_view key) const {
  std::ifstream in(file_);
  // Starts false, so lines ahead of the first group header are ignored.
  bool general = false;
  for (std::string line; std::getline(in, line);) {
    const auto text = trimmed(line);
    if (text.starts_with('[')) {
      general = text == "[General]";
      continue;
    }
    // The first '=' splits the line, so a value may contain more of them.
    const auto equals = text.find('=');
    if (!general || equals == std::string_view::npos) continue;
    if (trimmed(text.substr(0, equals)) == key) return unquoted(trimmed(text.substr(equals + 1)));
  }
  return std::nullopt;
}

void IniSettingsReader::set(std::string_view, std::string_view) {}

void IniSettingsReader::clear() {}

}  // namespace quillby
