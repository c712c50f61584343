#include "backends/windows/rules/shell_link.h"

#include <array>
#include <cstdint>

#include "backends/windows/rules/windows_paths.h"

namespace quillby::ShellLink {
namespace {

void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  }
}

void put16(std::string& out, std::uint64_t value) {
  putLittleEndian(out, value, 2);
}

void put32(std::string& out, std::uint64_t value) {
  putLittleEndian(out, value, 4);
}

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD.
std::u16string utf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0xFFFD;
    std::size_t length = 1;
    if (byte < 0x80) {
      code = byte;
    } else if ((byte & 0xE0U) == 0xC0 || (byte & 0xF0U) == 0xE0 || (byte & 0xF8U) == 0xF0) {
      length = (byte & 0xE0U) == 0xC0 ? 2 : (byte & 0xF0U) == 0xE0 ? 3 : 4;
      std::uint32_t value = byte & (0x7FU >> length);
      bool valid = i + length <= text.size();
      for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0U) == 0x80;
        value = (value << 6U) | (next & 0x3FU);
      }
      if (valid) {
        code = value;
      } else {
        length = 1;
      }
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10U)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FFU)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

void putUtf16(std::string& out, const std::u16string& text) {
  for (const char16_t unit : text) put16(out, unit);
}

// The ANSI form that older readers take: ASCII as it is, any other letter as '?'; the Unicode form
// beside it is the one read.
std::string ansi(const std::u16string& text) {
  std::string out;
  for (const char16_t unit : text) out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return out;
}

bool isDrivePath(const std::string& path) {
  const auto letter = path.empty() ? '\0' : path[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return path.size() > 3 && isLetter && path[1] == ':' && path[2] == '\\';
}

constexpr std::uint32_t hasLinkInfo = 0x2;
constexpr std::uint32_t hasWorkingDir = 0x10;
constexpr std::uint32_t isUnicode = 0x80;
constexpr std::uint32_t showNormal = 1;
constexpr std::uint32_t driveFixed = 3;

// The shortcut class, {00021401-0000-0000-C000-000000000046}, in its stored byte order.
constexpr std::array<unsigned char, 16> linkClass{0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::string header() {
  std::string out;
  constexpr std::uint32_t headerSize = 0x4C;
  put32(out, headerSize);
  out.append(linkClass.begin(), linkClass.end());
  put32(out, hasLinkInfo | hasWorkingDir | isUnicode);
  put32(out, 0);         // file attributes
  out.append(24, '\0');  // creation, access and write times
  put32(out, 0);         // file size
  put32(out, 0);         // icon index
  put32(out, showNormal);
  put16(out, 0);         // hot key
  out.append(10, '\0');  // reserved
  return out;
}

// Where the target lies: a local path, with its Unicode form.
std::string linkInfo(const std::u16string& target) {
  constexpr std::uint32_t headerSize = 0x24;
  constexpr std::uint32_t volumeIdSize = 17;  // four fields and an empty label
  const std::string ansiTarget = ansi(target);
  const std::uint32_t volumeOffset = headerSize;
  const std::uint32_t baseOffset = volumeOffset + volumeIdSize;
  const auto suffixOffset = static_cast<std::uint32_t>(baseOffset + ansiTarget.size() + 1);
  const std::uint32_t baseUnicodeOffset = suffixOffset + 1;
  const auto suffixUnicodeOffset =
      static_cast<std::uint32_t>(baseUnicodeOffset + 2 * (target.size() + 1));
  const std::uint32_t size = suffixUnicodeOffset + 2;

  std::string out;
  put32(out, size);
  put32(out, headerSize);
  put32(out, 1);  // a volume and a local base path
  put32(out, volumeOffset);
  put32(out, baseOffset);
  put32(out, 0);  // no network share
  put32(out, suffixOffset);
  put32(out, baseUnicodeOffset);
  put32(out, suffixUnicodeOffset);
  put32(out, volumeIdSize);
  put32(out, driveFixed);
  put32(out, 0);        // serial number: any volume
  put32(out, 0x10);     // the label right after the four fields
  out.push_back('\0');  // the empty label
  out += ansiTarget;
  out.push_back('\0');
  out.push_back('\0');  // the empty common suffix
  putUtf16(out, target);
  put16(out, 0);
  put16(out, 0);  // the empty common suffix, in Unicode
  return out;
}

}  // namespace

std::string toProgram(const std::filesystem::path& program) {
  const std::string path = WindowsPaths::native(program);
  if (!isDrivePath(path)) return {};
  const std::u16string target = utf16(path);
  const std::u16string folder = target.substr(0, target.find_last_of(u'\\'));

  std::string out = header();
  out += linkInfo(target);
  put16(out, folder.size());  // the working folder: a count of characters, then the characters
  putUtf16(out, folder);
  put32(out, 0);  // the terminal block: no extra data
  return out;
}

}  // namespace quillby::ShellLink
