#include "backends/linux/hid_descriptor.h"

#include <cstddef>

namespace quillby {
namespace HidDescriptor {
namespace {

constexpr std::uint8_t longItemPrefix = 0xFE;
// Tag and type bits of a prefix; the low two bits are the size code.
constexpr std::uint8_t tagAndTypeMask = 0xFC;
constexpr std::uint8_t usagePageItem = 0x04;  // global item, tag 0

constexpr std::size_t dataSize(std::uint8_t prefix) {
  constexpr std::size_t sizes[] = {0, 1, 2, 4};
  return sizes[prefix & 0x03];
}

}  // namespace

std::optional<std::int64_t> primaryUsagePage(std::span<const std::uint8_t> descriptor) {
  std::size_t at = 0;
  while (at < descriptor.size()) {
    const std::uint8_t prefix = descriptor[at];
    if (prefix == longItemPrefix) {
      // Prefix, data size, tag, then the data; no long item is defined that could name a page.
      if (at + 1 >= descriptor.size()) return std::nullopt;
      at += 3 + std::size_t{descriptor[at + 1]};
      continue;
    }
    const std::size_t size = dataSize(prefix);
    if (descriptor.size() - at - 1 < size) return std::nullopt;
    if ((prefix & tagAndTypeMask) == usagePageItem) {
      std::int64_t page = 0;
      for (std::size_t i = 0; i < size; ++i) {
        page |= std::int64_t{descriptor[at + 1 + i]} << (8 * i);
      }
      return page;
    }
    at += 1 + size;
  }
  return std::nullopt;
}

}  // namespace HidDescriptor
}  // namespace quillby
