#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quillby {

using Bytes = std::vector<std::uint8_t>;

// The dongle's wire format: checksummed frames of tag-length-value records, carried in 512-byte
// HID output reports, and the catalogue of requests the application sends. Stateless.
namespace Proto {

// One parsed frame. tag1 and tag2 are -1 when the frame did not carry them.
struct Reply {
  std::int64_t tag1;
  std::int64_t tag2;
  Bytes value;
};

// CRC-16/MAXIM-DOW: reflected polynomial 0x8005, initial 0, final XOR 0xFFFF.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);
Bytes le32(std::uint32_t value);
Bytes tlv(std::uint32_t tag, std::span<const std::uint8_t> value);

// The longest value a frame, and a frame inside an output report, can carry. Beyond them the
// builders refuse and return an empty array.
inline constexpr std::size_t maxFrameValue = 0xFFFF - 44;
inline constexpr std::size_t maxRequestValue = 459;

Bytes frame(std::uint32_t tag1, std::uint32_t tag2, std::span<const std::uint8_t> value = {});
Bytes request(std::uint32_t tag1, std::uint32_t tag2, std::span<const std::uint8_t> value = {});

// Finds every intact frame in one input report; junk, damaged and truncated frames are skipped.
std::vector<Reply> parseFrames(std::span<const std::uint8_t> report);

inline constexpr std::int64_t vendorID = 0x3511, productID = 0x2F06, usagePage = 0x0C,
                              reportSize = 512;
inline constexpr std::array<std::uint8_t, 2> controlProfile{0xF0, 0xFE};

Bytes batteryRequest();
Bytes connectionRequest();
Bytes sppStatusRequest();
Bytes sppConnectRequest(std::span<const std::uint8_t> address);
Bytes sppDisconnectRequest(std::span<const std::uint8_t> address);

}  // namespace Proto
}  // namespace quillby
