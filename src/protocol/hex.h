#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillby::Hex {

// Two digits for every byte, separator between bytes only: {0x00, 0xAB} gives "00ab", or "00 ab"
// with " ". Lower case is what the log and the menu show; upper case is for the transcript.
std::string lower(std::span<const std::uint8_t> bytes, std::string_view separator = {});
std::string upper(std::span<const std::uint8_t> bytes, std::string_view separator = {});
// A number in lower case without leading zeros, and without "0x": 0xE00002E2 gives "e00002e2".
std::string number(std::uint64_t value);

}  // namespace quillby::Hex
