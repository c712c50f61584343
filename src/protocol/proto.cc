/*
 * Builds the output reports for the dongle and takes frames back out of its input reports. On the
 * way out, request has frame nest the two tags and the value in one outer record behind a
 * checksummed header, and wrapReport then adds the report ID and the zero fill. On the way in,
 * parseFrames checks magic, length and checksum before decodeBody reads the records. A value or
 * frame that is too long comes back as an empty array, so a caller has to check for that before
 * sending.
 */
#include "protocol/proto.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace quillby::Proto {
namespace {

constexpr std::uint8_t magic0 = 0xA5;
constexpr std::uint8_t magic1 = 0x5A;
constexpr std::size_t headerSize = 12;
constexpr std::size_t tlvHeaderSize = 8;

// Each entry is the remainder of one byte value, worked out bit by bit, so that crc16 needs a
// single lookup per byte. 0xA001 is 0x8005 with its bits reversed, to suit the shift to the right.
constexpr std::array<std::uint16_t, 256> makeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto crc = static_cast<std::uint16_t>(i);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1U) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    table[i] = crc;
  }
  return table;
}

constexpr auto crcTable = makeCrcTable();

// Writes the low 16 bits only and drops the rest; frame keeps its lengths in that range by
// refusing long values.
void appendLE16(Bytes& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void appendLE32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  }
}

void appendTLV(Bytes& out, std::uint32_t tag, std::span<const std::uint8_t> value) {
  appendLE32(out, tag);
  appendLE32(out, static_cast<std::uint32_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
}

std::size_t readLE16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::size_t>(bytes[at]) | (static_cast<std::size_t>(bytes[at + 1]) << 8);
}

// Needs at least two bytes, which decodeBody checks first. The result is 0 to 65535, so it cannot
// be confused with the -1 of an absent tag.
std::int64_t readTag(std::span<const std::uint8_t> value) {
  return static_cast<std::int64_t>(readLE16(value, 0));
}

// Only the first byte of an inner tag and the first two bytes of its length are significant.
Reply decodeBody(std::span<const std::uint8_t> body) {
  Reply reply{-1, -1, {}};
  std::size_t k = tlvHeaderSize;  // the outer TLV's header is not examined
  while (k + tlvHeaderSize <= body.size()) {
    const std::uint8_t tag = body[k];
    const std::size_t length = readLE16(body, k + 4);
    // A record that claims more bytes than the body has left ends the reading; the fields found
    // before it are kept.
    if (k + tlvHeaderSize + length > body.size()) break;
    const auto value = body.subspan(k + tlvHeaderSize, length);
    // Records may come in any order, and a repeated one replaces the earlier. Other tags, and tag
    // records shorter than two bytes, are stepped over.
    if (tag == 4) {
      reply.value.assign(value.begin(), value.end());
    } else if (tag == 3 && length >= 2) {
      reply.tag2 = readTag(value);
    } else if (tag == 2 && length >= 2) {
      reply.tag1 = readTag(value);
    }
    k += tlvHeaderSize + length;
  }
  return reply;
}

// The value is the address followed by the two profile bytes. The address length is not checked
// here, but above 457 bytes the value passes maxRequestValue and the result is empty.
Bytes linkRequest(TagPair tags, std::span<const std::uint8_t> address) {
  Bytes value(address.begin(), address.end());
  value.insert(value.end(), controlProfile.begin(), controlProfile.end());
  return request(tags, value);
}

}  // namespace

std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>((crc >> 8) ^ crcTable[(crc ^ byte) & 0xFFU]);
  }
  return static_cast<std::uint16_t>(~crc);
}

Bytes le32(std::uint32_t value) {
  Bytes out;
  appendLE32(out, value);
  return out;
}

Bytes tlv(std::uint32_t tag, std::span<const std::uint8_t> value) {
  Bytes out;
  out.reserve(tlvHeaderSize + value.size());
  appendTLV(out, tag, value);
  return out;
}

Bytes frame(std::uint32_t tag1, std::uint32_t tag2, std::span<const std::uint8_t> value) {
  // The body is 40 bytes longer than the value: four record headers of 8 and two tags of 4. The
  // first length field adds 4 more, so 44 is what must be left free below 0xFFFF.
  if (value.size() > maxFrameValue) return {};
  Bytes inner;
  inner.reserve(3 * tlvHeaderSize + 8 + value.size());
  appendTLV(inner, 2, le32(tag1));
  appendTLV(inner, 3, le32(tag2));
  appendTLV(inner, 4, value);
  const Bytes body = tlv(1, inner);

  Bytes out{magic0, magic1};
  out.reserve(headerSize + body.size());
  // With an empty value the body has 40 bytes: 44 is written here and 40 at offset 8. parseFrames
  // relies on the length at offset 8 and the checksum at offset 10, which covers the body alone.
  appendLE16(out, body.size() + 4);
  out.insert(out.end(), {0x01, 0x01, 0x00, 0x00});
  appendLE16(out, body.size());
  appendLE16(out, crc16(body));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes frame(TagPair tags, std::span<const std::uint8_t> value) {
  return frame(tags.tag1, tags.tag2, value);
}

Bytes wrapReport(std::uint8_t reportID, std::span<const std::uint8_t> frames) {
  const auto size = static_cast<std::size_t>(reportSize);
  // The report ID takes one byte and leaves 511, which a 12-byte header, 40 bytes of records and a
  // value of 459 fill exactly.
  if (frames.size() > size - 1) return {};
  Bytes report(size, 0);
  report[0] = reportID;
  std::copy(frames.begin(), frames.end(), report.begin() + 1);
  return report;
}

Bytes request(std::uint32_t tag1, std::uint32_t tag2, std::span<const std::uint8_t> value) {
  // Checked here too: a refused frame is empty and would wrap into a report without one.
  if (value.size() > maxRequestValue) return {};
  return wrapReport(reportID(tag1), frame(tag1, tag2, value));
}

Bytes request(TagPair tags, std::span<const std::uint8_t> value) {
  return request(tags.tag1, tags.tag2, value);
}

std::vector<Reply> parseFrames(std::span<const std::uint8_t> report) {
  std::vector<Reply> replies;
  const std::size_t n = report.size();
  std::size_t i = 0;
  // A whole header must fit at i. This keeps the search length below at 1 or more, and a hit
  // always has its 12 header bytes inside the report: with 512 bytes the last start tried is 500.
  while (i + headerSize <= n) {
    // Reports are mostly zero fill: jump to the next possible start of a frame.
    const auto* next = static_cast<const std::uint8_t*>(
        std::memchr(report.data() + i, magic0, n - headerSize + 1 - i));
    if (next == nullptr) break;
    i = static_cast<std::size_t>(next - report.data());
    if (report[i + 1] == magic1) {
      const std::size_t length = readLE16(report, i + 8);
      if (i + headerSize + length <= n) {
        const auto body = report.subspan(i + headerSize, length);
        if (readLE16(report, i + 10) == crc16(body)) {
          replies.push_back(decodeBody(body));
          // Going on right behind an intact frame keeps magic bytes inside its value from being
          // taken for another frame.
          i += headerSize + length;
          continue;
        }
      }
    }
    // After a failed check only one byte is skipped, because an intact frame may start within the
    // span that the false or damaged header claimed.
    ++i;
  }
  return replies;
}

// With tag1 2 this goes out under report ID 0x14; the requests below have other tag1 values and
// use 0x12.
Bytes batteryRequest() {
  return request(Tags::battery);
}

Bytes connectionRequest() {
  return request(Tags::connection);
}

Bytes sppStatusRequest() {
  const std::array<std::uint8_t, 4> value{controlProfile[0], controlProfile[1], 0, 0};
  return request(Tags::sppStatus, value);
}

Bytes sppConnectRequest(std::span<const std::uint8_t> address) {
  return linkRequest(Tags::sppConnect, address);
}

Bytes sppDisconnectRequest(std::span<const std::uint8_t> address) {
  return linkRequest(Tags::sppDisconnect, address);
}

}  // namespace quillby::Proto
