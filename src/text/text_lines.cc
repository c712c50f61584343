/*
 * Cuts text into lines and strips blanks from them by narrowing views, without copying a
 * character.
 */
#include "text/text_lines.h"

#include <algorithm>

namespace quillby {

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trimmed(std::string_view text) {
  // For text of nothing but blanks the search gives npos; min turns that into the whole length,
  // leaving an empty view.
  text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace quillby
