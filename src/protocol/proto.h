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

// The report ID the dongle expects before a frame: the battery's own for tag1 2, else the control
// one. Input reports follow the same rule.
inline constexpr std::uint8_t batteryReportID = 0x14, controlReportID = 0x12;
constexpr std::uint8_t reportID(std::uint32_t tag1) {
  return tag1 == 2 ? batteryReportID : controlReportID;
}

// A reportSize report: the report ID, then the frames, then zero fill. Frames that do not fit into
// bytes 1 onward are refused with an empty array.
Bytes wrapReport(std::uint8_t reportID, std::span<const std::uint8_t> frames);

// Finds every intact frame in one input report; junk, damaged and truncated frames are skipped.
std::vector<Reply> parseFrames(std::span<const std::uint8_t> report);

inline constexpr std::int64_t vendorID = 0x3511, productID = 0x2F06, usagePage = 0x0C,
                              reportSize = 512;
inline constexpr std::array<std::uint8_t, 2> controlProfile{0xF0, 0xFE};

// What a frame is: the two tags every frame carries.
struct TagPair {
  std::uint32_t tag1;
  std::uint32_t tag2;

  // Parsed tags are at most 16 bits, or -1 when absent; an absent tag matches no pair.
  constexpr bool matches(const Reply& reply) const {
    return reply.tag1 == tag1 && reply.tag2 == tag2;
  }
  friend constexpr bool operator==(const TagPair&, const TagPair&) = default;
};

// An answer carries its request's tag1 and the request's tag2 with bit 15 set.
inline constexpr std::uint32_t answerBit = 0x8000;
constexpr TagPair answerTo(TagPair request) {
  return {request.tag1, request.tag2 | answerBit};
}

// Every tag pair the application sends or acts on.
namespace Tags {
inline constexpr TagPair battery{2, 3};
inline constexpr TagPair connection{0x11, 9};
inline constexpr TagPair sppStatus{0x11, 7};
inline constexpr TagPair sppConnect{0x10, 5};
inline constexpr TagPair sppDisconnect{0x10, 6};

inline constexpr TagPair batteryAnswer = answerTo(battery);
inline constexpr TagPair connectionAnswer = answerTo(connection);
inline constexpr TagPair sppStatusAnswer = answerTo(sppStatus);
// Sent by the dongle unasked, whenever the state changes.
inline constexpr TagPair connectionPush{0x12, 1};
inline constexpr TagPair sppStatusPush{0x12, 2};
}  // namespace Tags

Bytes frame(TagPair tags, std::span<const std::uint8_t> value = {});
Bytes request(TagPair tags, std::span<const std::uint8_t> value = {});

Bytes batteryRequest();
Bytes connectionRequest();
Bytes sppStatusRequest();
Bytes sppConnectRequest(std::span<const std::uint8_t> address);
Bytes sppDisconnectRequest(std::span<const std::uint8_t> address);

}  // namespace Proto
}  // namespace quillby
