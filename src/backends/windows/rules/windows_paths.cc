/*
 * Cuts paths into names and compares them by text alone, without asking the file system, so a link
 * or a short name counts as written. Both comparisons use the same splitting, which works on UTF-8
 * bytes: no byte of a multi-byte UTF-8 letter is ASCII, so separators and case can be judged byte
 * by byte.
 */
#include "backends/windows/rules/windows_paths.h"

#include <algorithm>
#include <cstddef>

namespace quillby::WindowsPaths {
namespace {

// Windows folds case by its own table; ASCII is what install paths differ in, and a name with
// other letters compares exactly.
char folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return folded(x) == folded(y); });
}

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::string text(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return {utf8.begin(), utf8.end()};
}

std::filesystem::path fromText(std::string_view utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

std::vector<std::string> names(const std::filesystem::path& path) {
  const std::string text = WindowsPaths::text(path);
  std::vector<std::string> result;
  std::size_t start = 0;
  // An empty path, or one that ends in a separator, gives a last empty name here, which is dropped
  // below.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const std::string name = text.substr(start, end - start);
    if (name == "..") {
      // The first name is not taken back: "C:\a\..\b" gives C:, b, while "C:\..\b" gives C:, ..,
      // b.
      if (!result.empty() && result.back() != ".." && result.size() > 1) {
        result.pop_back();
      } else {
        result.push_back(name);
      }
    } else if (!name.empty() && name != ".") {
      result.push_back(name);
    }
    start = end + 1;
  }
  return result;
}

bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto inner = names(path);
  const auto outer = names(folder);
  // An inner list longer than outer also keeps std::equal, which is given no end for its second
  // range, within bounds.
  if (outer.empty() || inner.size() <= outer.size()) return false;
  // A ".." that names() kept leads above the root, so a matching start would prove nothing.
  if (std::find(inner.begin(), inner.end(), "..") != inner.end()) return false;
  return std::equal(outer.begin(), outer.end(), inner.begin(), sameName);
}

bool isSame(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto first = names(a);
  const auto second = names(b);
  return first.size() == second.size() &&
         std::equal(first.begin(), first.end(), second.begin(), sameName);
}

std::string native(const std::filesystem::path& path) {
  std::string native = text(path);
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

}  // namespace quillby::WindowsPaths
