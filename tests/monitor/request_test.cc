/*
 * Pins the bytes a request turns into and the rules by which requests and actions compare equal.
 * Expected reports come from the Proto builders, and equality is tried by varying one part at a
 * time: the case, the address or the delay.
 */
#include "monitor/request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/hex.h"

namespace quillby {
namespace {

using testing::hex;

const Bytes address = hex("11 22 33 44 55 66");

TEST(Request, ReportIsTheBuilderOfItsCase) {
  EXPECT_EQ(Request::openLink(address).report(), Proto::sppConnectRequest(address));
  EXPECT_EQ(Request::closeLink(address).report(), Proto::sppDisconnectRequest(address));
  EXPECT_EQ(Request::connectionStatus().report(), Proto::connectionRequest());
  EXPECT_EQ(Request::linkStatus().report(), Proto::sppStatusRequest());
  EXPECT_EQ(Request::battery().report(), Proto::batteryRequest());

  // Comparison with the builders would still pass if a builder changed, so the size and leading
  // bytes are fixed here as literals too.
  const auto battery = Request::battery().report();
  ASSERT_EQ(battery.size(), 512U);
  EXPECT_EQ(Bytes(battery.begin(), battery.begin() + 3), hex("14 A5 5A"));
  const auto connection = Request::connectionStatus().report();
  EXPECT_EQ(Bytes(connection.begin(), connection.begin() + 3), hex("12 A5 5A"));
}

TEST(Request, EqualityComparesCaseAndAddress) {
  EXPECT_EQ(Request::openLink(address), Request::openLink(hex("11 22 33 44 55 66")));
  EXPECT_NE(Request::openLink(address), Request::openLink(hex("11 22 33 44 55 67")));
  // These five bytes are a prefix of the address, so the comparison must heed length as well.
  EXPECT_NE(Request::openLink(address), Request::openLink(hex("11 22 33 44 55")));
  EXPECT_NE(Request::openLink(address), Request::closeLink(address));
  EXPECT_EQ(Request::battery(), Request::battery());
  EXPECT_NE(Request::battery(), Request::linkStatus());
  EXPECT_TRUE(Request::battery().address().empty());
}

TEST(Action, EqualityComparesRequestAndDelay) {
  EXPECT_EQ(Action(Request::battery()), Action(Request::battery(), 0));
  EXPECT_NE(Action(Request::battery()), Action(Request::battery(), 0.5));
  EXPECT_NE(Action(Request::battery()), Action(Request::connectionStatus()));
  // NaN is unequal to itself, so delays must compare as floating-point numbers, not bit for bit.
  EXPECT_NE(Action(Request::battery(), NAN), Action(Request::battery(), NAN));
}

}  // namespace
}  // namespace quillby
