/*
 * Checks how a vendor, product and usage page are sorted into the dongle, another device of the
 * same vendor, or no match, and how the resulting kinds compare with each other.
 */
#include "transport/device_filter.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillby {
namespace {

struct Case {
  std::int64_t vendor, product, usagePage;
  std::optional<DeviceKind> expected;
};

TEST(DeviceFilter, ClassifiesByVendorUsagePageThenProduct) {
  // Vendor and usage page must both match before the product is looked at, so product 1 or -1
  // still gives a kind while page 0xFF00 gives none. The last row's vendor has 0x3511 in its low
  // 32 bits, so it would match if the value were narrowed.
  const Case cases[] = {
      {0x3511, 0x2F06, 0x0C, DeviceKind::dongle()},
      {0x3511, 1, 0x0C, DeviceKind::otherShokz(1)},
      {0x3511, -1, 0x0C, DeviceKind::otherShokz(-1)},
      {0x3511, 0x2F07, 0x0C, DeviceKind::otherShokz(0x2F07)},
      {0x3511, 0x2F06, 0xFF00, std::nullopt},
      {0x3511, 0x2F06, -1, std::nullopt},
      {-1, 0x2F06, 0x0C, std::nullopt},
      {0x3512, 0x2F06, 0x0C, std::nullopt},
      {0x3511 + (std::int64_t{1} << 32), 0x2F06, 0x0C, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.vendor << " " << c.product << " " << c.usagePage);
    EXPECT_EQ(DeviceFilter::classify(c.vendor, c.product, c.usagePage), c.expected);
  }
}

TEST(DeviceKind, EqualityComparesCaseAndOtherProductID) {
  EXPECT_EQ(DeviceKind::dongle(), DeviceKind::dongle());
  EXPECT_EQ(DeviceKind::otherShokz(5), DeviceKind::otherShokz(5));
  EXPECT_NE(DeviceKind::otherShokz(5), DeviceKind::otherShokz(7));
  EXPECT_NE(DeviceKind::dongle(), DeviceKind::otherShokz(0x2F06));
  EXPECT_TRUE(DeviceKind::dongle().isDongle());
  EXPECT_FALSE(DeviceKind::otherShokz(5).isDongle());
  EXPECT_EQ(DeviceKind::otherShokz(-1).productID(), -1);
}

}  // namespace
}  // namespace quillby
