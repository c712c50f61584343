/*
 * Looks texts up in the catalogue, falls back to the English given, and fills in the placeholders.
 * Lookup comes first and filling second, so values are inserted as they are and never translated.
 * The overloads with values, plural and percent all end in TextFormat::fillFrom, which scans the
 * pattern once.
 */
#include "text/language.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

bool isConversion(char c) {
  return c == 's' || c == 'd' || c == 'i' || c == 'u';
}

// The place named by "%N$" at pattern[at], with at moved past it; none when there is no such name.
std::optional<std::size_t> position(std::string_view pattern, std::size_t& at) {
  // The bound on place stops after three digits at most, so a long number cannot overflow:
  // "%1000$s" stops at 100, finds '0' instead of '$' and names no place. On failure at is left
  // unmoved.
  std::size_t end = at;
  std::size_t place = 0;
  while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])) != 0 &&
         place < 100) {
    place = place * 10 + static_cast<std::size_t>(pattern[end] - '0');
    ++end;
  }
  if (end == at || end >= pattern.size() || pattern[end] != '$' || place == 0) return std::nullopt;
  at = end + 1;
  return place - 1;
}

}  // namespace

std::string Language::text(const char* english) const {
  if (!catalog_ || english == nullptr || *english == '\0') return english ? english : "";
  return catalog_->lookup(english);
}

std::string Language::text(const char* english,
                           std::initializer_list<std::string_view> values) const {
  return TextFormat::fill(text(english), values);
}

std::string Language::plural(const char* one, const char* other, long n,
                             std::initializer_list<std::string_view> values) const {
  // Negating as unsigned keeps the smallest long from overflowing. -1 counts as 1 and takes the
  // singular, while the text still shows "-1".
  const unsigned long count =
      n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  const std::string form =
      catalog_ ? catalog_->lookupPlural(one, other, count) : std::string(count == 1 ? one : other);
  const std::string number = std::to_string(n);
  // The views point into number, which must live until fillFrom returns. As n comes first, "%2$s"
  // names the first of values.
  std::vector<std::string_view> all{number};
  all.insert(all.end(), values.begin(), values.end());
  return TextFormat::fillFrom(form, all);
}

std::string Language::percent(int value) const {
  // TRANSLATORS: a percentage; write a no-break space (U+00A0) before % where the language
  // puts a space there.
  return text("%d%%", {std::to_string(value)});
}

namespace TextFormat {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  return fillFrom(pattern, std::vector<std::string_view>(values));
}

std::string fillFrom(std::string_view pattern, const std::vector<std::string_view>& values) {
  std::string out;
  out.reserve(pattern.size());
  std::size_t next = 0;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%' || at + 1 == pattern.size()) {
      out += pattern[at];
      continue;
    }
    if (pattern[at + 1] == '%') {
      out += '%';
      ++at;
      continue;
    }
    std::size_t after = at + 1;
    const auto place = position(pattern, after);
    // Not a placeholder: only the percent sign is copied here and the scan goes on with the next
    // character, so "50% off" comes out unchanged.
    if (after >= pattern.size() || !isConversion(pattern[after])) {
      out += pattern[at];
      continue;
    }
    // A named place leaves next alone: "%2$s %s" gives the second value, then the first.
    const std::size_t index = place ? *place : next++;
    if (index < values.size()) out += values[index];
    at = after;
  }
  return out;
}

}  // namespace TextFormat
}  // namespace quillby
