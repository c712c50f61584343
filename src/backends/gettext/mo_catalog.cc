#include "backends/gettext/mo_catalog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quillby {
namespace {

constexpr std::uint32_t moMagic = 0x950412de;
// The file's header: magic, revision, string count, then the offsets of the two tables.
constexpr std::size_t headerSize = 20;

// The 32-bit words of a catalogue, in the byte order its magic number shows.
class Words {
 public:
  Words(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}

  std::optional<std::uint32_t> at(std::uint64_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
    std::array<unsigned char, 4> b{};
    std::memcpy(b.data(), bytes_.data() + offset, b.size());
    if (bigEndian_) std::reverse(b.begin(), b.end());
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
  }

  // The string a table describes at offset (its length, then where it starts), which the file
  // ends with a NUL of its own; none where any of it lies past the end.
  std::optional<std::string_view> string(std::uint64_t offset) const {
    const auto length = at(offset);
    const auto start = at(offset + 4);
    if (!length || !start) return std::nullopt;
    const std::uint64_t end = std::uint64_t{*start} + *length;
    if (end >= bytes_.size() || bytes_[end] != '\0') return std::nullopt;
    return bytes_.substr(*start, *length);
  }

 private:
  std::string_view bytes_;
  bool bigEndian_;
};

// Whether text is well-formed UTF-8: no stray or missing continuation bytes, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1FU, least = 0x80;
    } else if ((lead & 0xF0U) == 0xE0) {
      length = 3, code = lead & 0x0FU, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07U, least = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80) return false;
      code = code << 6 | (next & 0x3FU);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// The value of a header's field ("Content-Type"), up to the end of its line.
std::optional<std::string_view> field(std::string_view header, std::string_view name) {
  std::size_t line = 0;
  while (line < header.size()) {
    const auto end = std::min(header.find('\n', line), header.size());
    const auto text = header.substr(line, end - line);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == ':') {
      return text.substr(name.size() + 1);
    }
    line = end + 1;
  }
  return std::nullopt;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the header's charset is one whose bytes read as UTF-8 as they are (or it names none).
bool readsAsUtf8(std::string_view header) {
  const auto type = field(header, "Content-Type");
  if (!type) return true;
  const auto at = type->find("charset=");
  if (at == std::string_view::npos) return true;
  auto charset = type->substr(at + 8);
  charset = charset.substr(0, charset.find_first_of(" \t;\r"));
  std::string name(charset);
  std::transform(name.begin(), name.end(), name.begin(), lower);
  return name == "utf-8" || name == "utf8" || name == "ascii" || name == "us-ascii";
}

// The form-th of text's forms (separated by NUL); none where it has fewer, or that one is empty or
// not UTF-8.
std::optional<std::string_view> form(std::string_view text, std::size_t form) {
  for (std::size_t skipped = 0; skipped < form; ++skipped) {
    const auto nul = text.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    text.remove_prefix(nul + 1);
  }
  text = text.substr(0, text.find('\0'));
  if (text.empty() || !isUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace

std::shared_ptr<const MoCatalog> MoCatalog::parse(std::string bytes, std::string language) {
  std::shared_ptr<MoCatalog> catalog(new MoCatalog(std::move(bytes), std::move(language)));
  if (!catalog->index()) return nullptr;
  return catalog;
}

bool MoCatalog::index() {
  const std::string_view bytes = bytes_;
  if (bytes.size() < headerSize) return false;
  const bool bigEndian = Words(bytes, false).at(0) != moMagic;
  const Words words(bytes, bigEndian);
  if (words.at(0) != moMagic) return false;
  // Revision 1 adds strings that depend on the system (<inttypes.h>'s macros) in tables of their
  // own, which the tables read here leave out; a later major revision may mean anything.
  const auto revision = words.at(4);
  const auto count = words.at(8);
  const auto originals = words.at(12);
  const auto translations = words.at(16);
  if (!revision || *revision >> 16 > 1 || !count || !originals || !translations) return false;

  std::string_view header;
  entries_.reserve(std::min<std::size_t>(*count, bytes.size() / 8));
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto original = words.string(*originals + 8 * i);
    const auto translation = words.string(*translations + 8 * i);
    if (!original || !translation) return false;
    if (original->empty()) {
      header = *translation;
    } else {
      entries_.push_back({original->substr(0, original->find('\0')), *translation});
    }
  }
  if (!readsAsUtf8(header)) return false;
  plural_ = PluralForms::fromHeader(header);
  // The compiler sorts them, but the lookups must not depend on a file being well made: the
  // first of two alike stays first.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return true;
}

const MoCatalog::Entry* MoCatalog::find(std::string_view key) const {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const Entry& e, std::string_view k) { return e.key < k; });
  return found != entries_.end() && found->key == key ? &*found : nullptr;
}

std::string MoCatalog::lookup(const char* english) const {
  const Entry* entry = find(english);
  const auto text = entry ? form(entry->translation, 0) : std::nullopt;
  return std::string(text.value_or(english));
}

std::string MoCatalog::lookupPlural(const char* one, const char* other, unsigned long n) const {
  const Entry* entry = find(one);
  const auto text = entry ? form(entry->translation, plural_.formFor(n)) : std::nullopt;
  return std::string(text.value_or(n == 1 ? one : other));
}

std::shared_ptr<const Catalog> MoCatalog::forUser(const LocaleVariables& variables,
                                                  std::span<const std::filesystem::path> folders,
                                                  const ReadFile& read) {
  std::shared_ptr<const Catalog> found;
  const auto readable = [&](std::string_view name) {
    for (const auto& folder : folders) {
      auto bytes = read(folder / std::string(name) / "LC_MESSAGES" / (std::string(domain) + ".mo"));
      if (bytes) found = parse(std::move(*bytes), std::string(name));
      if (found) return true;
    }
    return false;
  };
  if (!chooseCatalogLanguage(variables, readable)) return nullptr;
  return found;
}

}  // namespace quillby
