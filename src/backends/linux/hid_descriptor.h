#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quillby {

// What discovery needs from a HID report descriptor, read from the bytes alone.
namespace HidDescriptor {

// The page of the first Usage Page item: the page the device is known by. None when the
// descriptor has no such item or ends before one is complete.
std::optional<std::int64_t> primaryUsagePage(std::span<const std::uint8_t> descriptor);

}  // namespace HidDescriptor
}  // namespace quillby
