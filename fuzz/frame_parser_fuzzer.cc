// The frame codec on arbitrary bytes: parsing never crashes, and whatever the builders make parses
// back to the same message, alone, inside a report, or between junk.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "protocol/proto.h"

namespace quillby {
namespace {

using fuzz::check;

// The builders take 32-bit tags but a frame carries only the low 16 bits, so 0x12345 must come
// back as 0x2345. The four-iterator equal also fails when the lengths differ.
bool sameMessage(const Proto::Reply& reply, std::uint32_t tag1, std::uint32_t tag2,
                 std::span<const std::uint8_t> value) {
  return reply.tag1 == (tag1 & 0xFFFF) && reply.tag2 == (tag2 & 0xFFFF) &&
         std::equal(reply.value.begin(), reply.value.end(), value.begin(), value.end());
}

// Junk that cannot start a frame of its own: no 0xA5, so no magic.
Bytes junk(FuzzedDataProvider& input) {
  // The inner call picks a length of 0 to 64, and ConsumeBytes returns fewer bytes once the input
  // runs out, so the junk may be empty.
  Bytes bytes = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 64));
  std::replace(bytes.begin(), bytes.end(), std::uint8_t{0xA5}, std::uint8_t{0xA4});
  return bytes;
}

void roundTrips(FuzzedDataProvider& input) {
  const auto tag1 = input.ConsumeIntegral<std::uint32_t>();
  const auto tag2 = input.ConsumeIntegral<std::uint32_t>();
  const Bytes before = junk(input);
  const Bytes after = junk(input);
  // Taken last because it drains the input: whatever was consumed after it would come back empty
  // or zero.
  const Bytes value = input.ConsumeRemainingBytes<std::uint8_t>();

  const Bytes frame = Proto::frame(tag1, tag2, value);
  // A refused value gives an empty frame, with nothing to parse back, so the checks that index the
  // first reply must not be reached.
  if (value.size() > Proto::maxFrameValue) {
    check(frame.empty(), "frame: a value past the limit is refused");
    return;
  }
  check(frame.size() == 52 + value.size(), "frame: 52 bytes plus the value");
  const auto alone = Proto::parseFrames(frame);
  check(alone.size() == 1, "frame: parses to exactly one reply");
  check(sameMessage(alone[0], tag1, tag2, value), "frame: reply has the tags' low bits, the value");

  // The report ID, 52 bytes of frame and 459 bytes of value fill the 512 exactly, so one byte more
  // cannot fit.
  const Bytes report = Proto::request(tag1, tag2, value);
  if (value.size() > Proto::maxRequestValue) {
    check(report.empty(), "request: a value past 459 bytes is refused");
  } else {
    check(report.size() == static_cast<std::size_t>(Proto::reportSize), "request: 512 bytes");
    check(report[0] == Proto::reportID(tag1), "request: report ID by tag1");
    const auto inReport = Proto::parseFrames(report);
    check(inReport.size() == 1, "request: parses to exactly one reply");
    check(sameMessage(inReport[0], tag1, tag2, value), "request: the same message");
  }

  Bytes surrounded = before;
  surrounded.insert(surrounded.end(), frame.begin(), frame.end());
  surrounded.insert(surrounded.end(), after.begin(), after.end());
  const auto found = Proto::parseFrames(surrounded);
  // check aborts on a wrong count, which is what makes the index 0 on the next line valid.
  check(found.size() == 1, "junk + frame + junk: exactly the one frame");
  check(sameMessage(found[0], tag1, tag2, value), "junk + frame + junk: the same message");

  // Back to back, a frame ends exactly where the next begins.
  Bytes twice = frame;
  twice.insert(twice.end(), frame.begin(), frame.end());
  check(Proto::parseFrames(twice).size() == 2, "two frames back to back give two replies");
}

}  // namespace
}  // namespace quillby

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillby;
  // The same bytes are used twice: first as raw data for the parser, then as the source of tags,
  // junk and value for the round trip.
  const std::span<const std::uint8_t> bytes(data, size);
  for (const auto& reply : Proto::parseFrames(bytes)) {
    fuzz::check(reply.tag1 >= -1 && reply.tag1 <= 0xFFFF, "parsed tag1 is 16 bits or -1");
    fuzz::check(reply.tag2 >= -1 && reply.tag2 <= 0xFFFF, "parsed tag2 is 16 bits or -1");
    // A length field that claimed more than the data holds would show here as a value longer than
    // the whole input.
    fuzz::check(reply.value.size() <= size, "a parsed value comes from the input");
  }
  FuzzedDataProvider input(data, size);
  roundTrips(input);
  return 0;
}
