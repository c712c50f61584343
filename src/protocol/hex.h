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

}  // namespace quillby::Hex
