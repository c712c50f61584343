/*
 * Checks both directions of the protocol: the encoders must give exact bytes, and parseFrames must
 * recover tags and value from them. A frame is a 12-byte header (A5 5A, a length, four fixed
 * bytes, the body length, a checksum of the body), then a body of tag-length-value records, all
 * little-endian. Requests carry one frame in a 512-byte report behind a report ID. The later tests
 * feed the parser built frames, then junk, damaged, cut and hand-made ones. The tests share no
 * changing state, so their order does not matter.
 */
#include "protocol/proto.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/hex.h"

namespace quillby {
namespace {

using ::testing::ElementsAre;
using testing::hex;
using ::testing::IsEmpty;
using testing::report;

Bytes ascii(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

TEST(Crc16, MatchesPublishedMaximDowValues) {
  EXPECT_EQ(Proto::crc16(ascii("123456789")), 0x44C2);
  // The published check value for the nine digits is 0x44C2. With no input the register keeps its
  // start value 0, and the final inversion turns that into 0xFFFF.
  EXPECT_EQ(Proto::crc16({}), 0xFFFF);
  // A zero byte leaves a zero register at zero, so the result is the same as for empty input. The
  // checksum alone cannot tell how many zeros lead a body.
  EXPECT_EQ(Proto::crc16(hex("00")), 0xFFFF ^ 0x0000);
  // The battery request's body.
  EXPECT_EQ(Proto::crc16(hex("01 00 00 00 20 00 00 00 02 00 00 00 04 00 00 00 02 00 00 00"
                             "03 00 00 00 04 00 00 00 03 00 00 00 04 00 00 00 00 00 00 00")),
            0x74A7);
}

TEST(Encoders, WriteLittleEndianRecords) {
  // 772 is 3 * 256 + 4, so the low byte 04 comes first and 03 second.
  EXPECT_EQ(Proto::le32(772), hex("04 03 00 00"));
  EXPECT_EQ(Proto::le32(0xA1B2C3D4), hex("D4 C3 B2 A1"));
  // A record is a four-byte tag, a four-byte length and then the value with no padding: two value
  // bytes give ten bytes in all, and an empty value still has its eight-byte head.
  EXPECT_EQ(Proto::tlv(1, {}), hex("01 00 00 00 00 00 00 00"));
  EXPECT_EQ(Proto::tlv(4, hex("F0 FE")), hex("04 00 00 00 02 00 00 00 F0 FE"));
}

TEST(Frame, BuildsHeaderAndBody) {
  // The body is 8 + 12 + 12 + 10 = 42 bytes, so the header holds 2A 00 for it and 2E 00 (42 + 4)
  // before that. Record 1 has no value of its own: its length 0x22 = 34 spans the three records
  // after it. Tag1 goes in record 2, tag2 in record 3 and the value in record 4.
  EXPECT_EQ(Proto::frame(2, 0x8003, hex("00 07")),
            hex("A5 5A 2E 00 01 01 00 00 2A 00 1A 6A"
                "01 00 00 00 22 00 00 00 / 02 00 00 00 04 00 00 00 02 00 00 00"
                "03 00 00 00 04 00 00 00 03 80 00 00 / 04 00 00 00 02 00 00 00 00 07"));
}

TEST(Frame, RefusesValuesBeyondItsLimits) {
  // 52 is what a frame costs without its value: 12 for the header, 8 for the head of record 1, 12
  // each for the two tags and 8 for the head of record 4.
  EXPECT_EQ(Proto::frame(2, 3, Bytes(Proto::maxFrameValue, 0)).size(), 52 + Proto::maxFrameValue);
  EXPECT_THAT(Proto::frame(2, 3, Bytes(Proto::maxFrameValue + 1, 0)), IsEmpty());
  // A request is filled up to 512 bytes whatever its value, so its size says nothing about the
  // value's length. One byte over the limit gives an empty result, not a shortened request.
  EXPECT_EQ(Proto::request(2, 3, Bytes(Proto::maxRequestValue, 0)).size(), 512U);
  EXPECT_THAT(Proto::request(2, 3, Bytes(Proto::maxRequestValue + 1, 0)), IsEmpty());
}

// The frame is hex text without the report ID and the zero fill; the test adds these through
// report().
struct RequestCase {
  std::string name;
  Bytes actual;
  std::uint8_t reportID;
  std::string frame;
};

const Bytes address = hex("11 22 33 44 55 66");

// Each expected frame is written out in full, so a change in any encoder shows here. For
// sppConnect the value is the six address bytes and F0 FE, 8 bytes; record 1 then spans 12 + 12 +
// 16 = 40 (0x28), the body is 48 (0x30) and the first length 52 (0x34). The last case builds the
// connection request from its bare tags, 17 = 0x11 and 9, and must give the same bytes.
std::vector<RequestCase> requestCases() {
  return {
      {"battery", Proto::batteryRequest(), 0x14,
       "A5 5A 2C 00 01 01 00 00 28 00 A7 74 / 01 00 00 00 20 00 00 00 /"
       "02 00 00 00 04 00 00 00 02 00 00 00 / 03 00 00 00 04 00 00 00 03 00 00 00 /"
       "04 00 00 00 00 00 00 00"},
      {"connection", Proto::connectionRequest(), 0x12,
       "A5 5A 2C 00 01 01 00 00 28 00 96 06 / 01 00 00 00 20 00 00 00 /"
       "02 00 00 00 04 00 00 00 11 00 00 00 / 03 00 00 00 04 00 00 00 09 00 00 00 /"
       "04 00 00 00 00 00 00 00"},
      {"sppStatus", Proto::sppStatusRequest(), 0x12,
       "A5 5A 30 00 01 01 00 00 2C 00 54 EF / 01 00 00 00 24 00 00 00 /"
       "02 00 00 00 04 00 00 00 11 00 00 00 / 03 00 00 00 04 00 00 00 07 00 00 00 /"
       "04 00 00 00 04 00 00 00 F0 FE 00 00"},
      {"sppConnect", Proto::sppConnectRequest(address), 0x12,
       "A5 5A 34 00 01 01 00 00 30 00 AC 9F / 01 00 00 00 28 00 00 00 /"
       "02 00 00 00 04 00 00 00 10 00 00 00 / 03 00 00 00 04 00 00 00 05 00 00 00 /"
       "04 00 00 00 08 00 00 00 11 22 33 44 55 66 F0 FE"},
      {"sppDisconnect", Proto::sppDisconnectRequest(address), 0x12,
       "A5 5A 34 00 01 01 00 00 30 00 E8 AC / 01 00 00 00 28 00 00 00 /"
       "02 00 00 00 04 00 00 00 10 00 00 00 / 03 00 00 00 04 00 00 00 06 00 00 00 /"
       "04 00 00 00 08 00 00 00 11 22 33 44 55 66 F0 FE"},
      {"request 17/9 uses the control report ID", Proto::request(17, 9), 0x12,
       "A5 5A 2C 00 01 01 00 00 28 00 96 06 / 01 00 00 00 20 00 00 00 /"
       "02 00 00 00 04 00 00 00 11 00 00 00 / 03 00 00 00 04 00 00 00 09 00 00 00 /"
       "04 00 00 00 00 00 00 00"},
  };
}

TEST(Requests, AreTheExactReportsByteForByte) {
  for (const auto& c : requestCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, report(c.reportID, hex(c.frame)));
  }
}

TEST(ReportID, IsTheBatteryOneForTag1TwoOnly) {
  struct Case {
    std::uint32_t tag1;
    std::uint8_t want;
  };
  // The whole 32-bit tag has to be compared: 0x102 has 2 in its low byte and 0x10002 in its low 16
  // bits, and both must still get 0x12.
  const Case cases[] = {
      {2, 0x14}, {0x11, 0x12},  {0x10, 0x12},    {0x12, 0x12},
      {0, 0x12}, {0x102, 0x12}, {0x10002, 0x12},  // low 16 bits are 2, but the tag is not
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Proto::reportID(c.tag1), c.want) << "tag1 " << c.tag1;
  }
}

TEST(WrapReport, PlacesTheFramesAfterTheReportIDAndZeroFills) {
  struct Case {
    std::string name;
    std::uint8_t reportID;
    Bytes frames;
  };
  // The limits are an empty input, which gives the ID and 511 zeros, and 511 bytes, which leave no
  // room for fill. Frames that end in zeros cannot be told from the fill afterwards, so a reader
  // must rely on the lengths in the header.
  const std::vector<Case> cases = {
      {"one frame", 0x14, hex("A5 5A 2E 00 01 01 00 00 2A 00 1A 6A 01")},
      {"nothing to wrap", 0x12, {}},
      {"frames that end in zeros", 0x12, hex("A5 5A 00 00")},
      {"frames filling every byte after the ID", 0x12, Bytes(511, 0xEE)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Braces make a list of one byte, the ID. Parentheses would make that many zero bytes instead.
    Bytes want{c.reportID};
    want.insert(want.end(), c.frames.begin(), c.frames.end());
    want.resize(512, 0);
    EXPECT_EQ(Proto::wrapReport(c.reportID, c.frames), want);
  }
}

TEST(WrapReport, RefusesFramesThatDoNotFit) {
  // With the ID these would be 513 bytes, one more than a report holds. The result is empty rather
  // than cut.
  EXPECT_THAT(Proto::wrapReport(0x12, Bytes(512, 0xEE)), IsEmpty());
}

TEST(Tags, AnAnswerIsItsRequestWithBit15OfTag2Set) {
  struct Case {
    std::string name;
    Proto::TagPair request, catalogued, want;
  };
  const Case cases[] = {
      {"connection", Proto::Tags::connection, Proto::Tags::connectionAnswer, {0x11, 0x8009}},
      {"sppStatus", Proto::Tags::sppStatus, Proto::Tags::sppStatusAnswer, {0x11, 0x8007}},
      {"battery", Proto::Tags::battery, Proto::Tags::batteryAnswer, {2, 0x8003}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule and the constants are checked apart: answerTo must compute the pair (3 with bit 15
    // set is 0x8003), and the catalogued answer must hold the same one. Tag1 stays as it was.
    EXPECT_EQ(Proto::answerTo(c.request), c.want);
    EXPECT_EQ(c.catalogued, c.want);
  }
}

TEST(Tags, NoTwoMessagesShareAPair) {
  namespace Tags = Proto::Tags;
  // A message added to Proto::Tags has to be added here too, or this test does not cover it.
  const Proto::TagPair all[] = {
      Tags::battery,        Tags::connection,    Tags::sppStatus,        Tags::sppConnect,
      Tags::sppDisconnect,  Tags::batteryAnswer, Tags::connectionAnswer, Tags::sppStatusAnswer,
      Tags::connectionPush, Tags::sppStatusPush,
  };
  for (std::size_t i = 0; i < std::size(all); ++i) {
    // Starting at i + 1 compares each two entries once and no entry with itself.
    for (std::size_t j = i + 1; j < std::size(all); ++j) {
      EXPECT_NE(all[i], all[j]) << "entries " << i << " and " << j;
    }
  }
}

TEST(Tags, APairMatchesAReplyWithBothTagsEqual) {
  struct Case {
    std::string name;
    Proto::Reply reply;
    Proto::TagPair tags;
    bool want;
  };
  // In a reply, -1 stands for a tag that was not found. It must stay apart from 0xFFFFFFFF, which
  // has the same low 32 bits; a comparison narrowed to 32 bits would take the two for equal.
  const std::vector<Case> cases = {
      {"both equal", {2, 0x8003, {}}, {2, 0x8003}, true},
      {"the value plays no part", {0x11, 0x8009, hex("01")}, {0x11, 0x8009}, true},
      {"tag2 differs", {2, 3, {}}, {2, 0x8003}, false},
      {"tag1 differs", {0x12, 2, {}}, {0x11, 2}, false},
      {"absent tag1", {-1, 3, {}}, {2, 3}, false},
      {"absent tags are not all-ones tags", {-1, -1, {}}, {0xFFFFFFFF, 0xFFFFFFFF}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.tags.matches(c.reply), c.want);
  }
}

TEST(ParseFrames, ShortInputGivesNothing) {
  EXPECT_THAT(Proto::parseFrames({}), IsEmpty());
  // These are 11 bytes, one short of a full header. The same bytes with a second FF do make a
  // frame, as the empty-body test shows.
  EXPECT_THAT(Proto::parseFrames(hex("A5 5A 04 00 01 01 00 00 00 00 FF")), IsEmpty());
}

TEST(ParseFrames, FindsTheFrameInAnOutputReport) {
  // The parser gets the report as it is sent: it has to pass over the report ID in front and must
  // not take the zero fill behind the frame for another one.
  const auto replies = Proto::parseFrames(Proto::batteryRequest());
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].tag1, 2);
  EXPECT_EQ(replies[0].tag2, 3);
  EXPECT_THAT(replies[0].value, IsEmpty());
}

TEST(ParseFrames, RoundTripsBuiltFramesWithLow16BitTags) {
  struct Case {
    std::uint32_t tag1, tag2;
    Bytes value;
    std::int64_t wantTag1, wantTag2;
  };
  // The encoder writes 32 bits of a tag but the parser keeps the low 16: 0x12345 comes back as
  // 0x2345 and 0xFFFF0001 as 1. They are read as unsigned, so 0x8003 is 32771 and not negative.
  // The 300-byte value makes the body 340 bytes (0x154), so both bytes of the lengths are needed.
  const std::vector<Case> cases = {
      {2, 0x8003, hex("00 07"), 2, 32771},
      {17, 0x8009, hex("01"), 17, 0x8009},
      {18, 2, hex("11 22 33 44 55 66 00 00 01 00 00 00"), 18, 2},
      {0x12345, 0xFFFF0001, {}, 0x2345, 1},
      {0, 0, Bytes(300, 0xAB), 0, 0},
  };
  for (const auto& c : cases) {
    const auto replies = Proto::parseFrames(Proto::frame(c.tag1, c.tag2, c.value));
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_EQ(replies[0].tag1, c.wantTag1);
    EXPECT_EQ(replies[0].tag2, c.wantTag2);
    EXPECT_EQ(replies[0].value, c.value);
  }
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(ParseFrames, SkipsJunkAroundAndBetweenFrames) {
  const auto first = Proto::frame(17, 0x8009, hex("01"));
  const auto second = Proto::frame(2, 0x8003, hex("00 04"));
  // The junk ends in a lone A5 right before the A5 5A of each frame. A parser that skipped two
  // bytes after a failed match would step over the real start.
  const auto input = concat({hex("00 A5 13 A5"), first, hex("5A 5A A5"), second, hex("00 00")});
  const auto replies = Proto::parseFrames(input);
  ASSERT_EQ(replies.size(), 2U);
  EXPECT_EQ(replies[0].tag2, 0x8009);
  EXPECT_EQ(replies[1].tag2, 0x8003);
  EXPECT_EQ(replies[1].value, hex("00 04"));
}

TEST(ParseFrames, ResumesAfterADamagedFrame) {
  auto damaged = Proto::frame(17, 0x8009, hex("01"));
  // Byte 30 is the third byte of the tag1 value, which starts at 28 (12 + 8 + 8). The tag would
  // still read as 17, since only its low 16 bits are kept, so the checksum is what must reject the
  // frame.
  damaged[30] ^= 0x01;
  const auto intact = Proto::frame(2, 0x8003, hex("00 07"));
  const auto replies = Proto::parseFrames(concat({damaged, intact}));
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].tag1, 2);
  EXPECT_EQ(replies[0].value, hex("00 07"));
}

TEST(ParseFrames, FindsAFrameInsideOneThatRunsPastTheEnd) {
  // A header claiming a long body, with a complete frame inside the claimed range.
  const auto inner = Proto::frame(2, 0x8003, hex("00 05"));
  // The header claims 0xF0 = 240 body bytes, but only the 54 of the inner frame follow. The parser
  // must go on searching just behind the false start, not behind the claimed length.
  const auto input = concat({hex("A5 5A FF 00 01 01 00 00 F0 00 00 00"), inner});
  const auto replies = Proto::parseFrames(input);
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].value, hex("00 05"));
}

TEST(ParseFrames, DropsAFrameCutOffByTheEnd) {
  const auto whole = Proto::frame(2, 0x8003, hex("00 05"));
  // One byte is missing, so 53 of 54 are left. A partial frame gives no reply, not even its tags.
  const Bytes cut(whole.begin(), whole.end() - 1);
  EXPECT_THAT(Proto::parseFrames(cut), IsEmpty());
}

TEST(ParseFrames, EmptyBodyGivesARecordWithoutTags) {
  // The lengths are 4 and 0, and FF FF is the checksum of an empty body. The frame is valid and
  // counts as a reply, with both tags absent.
  const auto replies = Proto::parseFrames(hex("A5 5A 04 00 01 01 00 00 00 00 FF FF"));
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].tag1, -1);
  EXPECT_EQ(replies[0].tag2, -1);
  EXPECT_THAT(replies[0].value, IsEmpty());
}

// Wraps a hand-made body into a frame with a correct header and checksum.
Bytes frameAround(const Bytes& body) {
  // The checksum covers the body only, so the header can be put together around it afterwards.
  const auto crc = Proto::crc16(body);
  const auto length = body.size();
  // The first length is the body's plus 4, low byte first: a 43-byte body gives 2F 00 there and 2B
  // 00 further on. Two bytes hold these sums for bodies of up to 65531 bytes.
  Bytes out{0xA5,
            0x5A,
            static_cast<std::uint8_t>((length + 4) & 0xFF),
            static_cast<std::uint8_t>((length + 4) >> 8),
            0x01,
            0x01,
            0x00,
            0x00,
            static_cast<std::uint8_t>(length & 0xFF),
            static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(crc & 0xFF),
            static_cast<std::uint8_t>(crc >> 8)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(ParseFrames, DecodesInnerRecordsAsTheDongleWritesThem) {
  struct Case {
    std::string name;
    std::string body;
    std::int64_t tag1, tag2;
    Bytes value;
  };
  // Unlike in built frames, record 1 has length 0 here, yet the records behind it must still be
  // read. Tag values are two bytes: 09 80 gives 0x8009, while a one-byte value is ignored and does
  // not clear a tag read earlier, so the fourth case ends with 2. In the second case a record
  // claims 9 bytes where 1 is left: decoding stops, but the reply keeps tag1 = 0x11.
  const std::vector<Case> cases = {
      {"one-byte tag-2 value leaves tag1 unset",
       "01 00 00 00 00 00 00 00 / 02 00 00 00 01 00 00 00 07 / 03 00 00 00 02 00 00 00 09 80",
       -1,
       0x8009,
       {}},
      {"inner record past the body ends decoding, keeping what came before",
       "01 00 00 00 00 00 00 00 / 02 00 00 00 02 00 00 00 11 00 / 04 00 00 00 09 00 00 00 01",
       0x11,
       -1,
       {}},
      {"only the first tag byte counts", "01 00 00 00 00 00 00 00 / 04 01 00 00 02 00 00 00 AA BB",
       -1, -1, hex("AA BB")},
      {"a later record replaces an earlier one",
       "01 00 00 00 00 00 00 00 / 02 00 00 00 02 00 00 00 01 00 / 02 00 00 00 02 00 00 00 02 00 /"
       "02 00 00 00 01 00 00 00 03",
       2,
       -1,
       {}},
      {"unknown tags are skipped",
       "01 00 00 00 00 00 00 00 / 07 00 00 00 01 00 00 00 FF / 03 00 00 00 02 00 00 00 01 00",
       -1,
       1,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto replies = Proto::parseFrames(frameAround(hex(c.body)));
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_EQ(replies[0].tag1, c.tag1);
    EXPECT_EQ(replies[0].tag2, c.tag2);
    EXPECT_EQ(replies[0].value, c.value);
  }
}

TEST(ParseFrames, NeverReadsOutsideItsInputForAnyPrefix) {
  // Every prefix of a report holding two frames: no crash, and a frame is found only when whole.
  const auto first = Proto::frame(17, 0x8009, hex("01"));
  const auto input = concat({hex("12"), first, Proto::frame(2, 0x8003, hex("00 07"))});
  for (std::size_t n = 0; n <= input.size(); ++n) {
    // The view ends at n while the buffer goes on, so a parser that looked past its span would
    // find a frame too early and fail the count.
    const auto replies = Proto::parseFrames(std::span(input).first(n));
    // The first frame has 53 bytes and stands behind one ID byte, so it is whole from n = 54. The
    // second has 54 bytes and is whole from n = 108, the full input.
    const std::size_t expected = n >= 1 + first.size() + 54 ? 2 : n >= 1 + first.size() ? 1 : 0;
    EXPECT_EQ(replies.size(), expected) << "prefix " << n;
  }
}

}  // namespace
}  // namespace quillby
