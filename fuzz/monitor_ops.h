#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/proto.h"

namespace quillby::fuzz {

// The monitor fuzzer's input: a sequence of operations, each one byte and then its arguments, read
// front to back so that the corpus generator can write stories. Bytes past the end read as zero.
enum class Op : std::uint8_t {
  report,          // u16 length, then that many bytes: any input report
  reply,           // one known message: u8 which, u8 length, then the value
  replies,         // u8 count, then count known messages as above, framed into one report
  tick,            //
  batteryTimer,    //
  refresh,         //
  dongleAttached,  //
  dongleRemoved,   //
  advance,         // u32 milliseconds
  advanceBy,       // u8 which of the durations below
  surroundings,    // u8 flags (dongle attached, problem, notice, another device), [u16 its ID]
  count,
};

// The five messages the monitor acts on, by the `which` byte modulo their number.
inline constexpr Proto::TagPair knownMessages[] = {
    Proto::Tags::connectionAnswer, Proto::Tags::connectionPush, Proto::Tags::sppStatusAnswer,
    Proto::Tags::sppStatusPush, Proto::Tags::batteryAnswer};

// The durations the monitor counts with (the claim, the link recheck, staleness, the two polls)
// and a millisecond: exact boundaries are hard to reach by random amounts.
inline constexpr std::uint32_t boundaryMilliseconds[] = {1,     1000,  10000, 15000,
                                                         60000, 90000, 180000};

class OpReader {
 public:
  explicit OpReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool done() const { return at_ >= data_.size(); }

  std::uint8_t u8() { return at_ < data_.size() ? data_[at_++] : 0; }
  std::uint16_t u16() {
    const auto low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
  }
  Bytes bytes(std::size_t count) {
    Bytes out;
    while (count-- > 0 && !done()) out.push_back(u8());
    return out;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

// The writer's side, for the corpus generator.
struct OpWriter {
  Bytes out;

  void op(Op value) { out.push_back(static_cast<std::uint8_t>(value)); }
  void u8(std::uint8_t value) { out.push_back(value); }
  void u16(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value & 0xFF));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value & 0xFFFF));
    u16(static_cast<std::uint16_t>(value >> 16));
  }
  void report(std::span<const std::uint8_t> bytes) {
    op(Op::report);
    u16(static_cast<std::uint16_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  void advance(std::uint32_t milliseconds) {
    op(Op::advance);
    u32(milliseconds);
  }
};

}  // namespace quillby::fuzz
