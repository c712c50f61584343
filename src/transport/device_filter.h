#pragma once

#include <cstdint>
#include <optional>

namespace quillby {

// What a HID device of interest is: the Loop120 dongle, or another device of the headset maker.
struct DeviceKind {
 public:
  static DeviceKind dongle() { return DeviceKind(true, 0); }
  static DeviceKind otherShokz(std::int64_t productID) { return DeviceKind(false, productID); }

  bool isDongle() const { return dongle_; }
  // Only meaningful for otherShokz.
  std::int64_t productID() const { return productID_; }

  friend bool operator==(const DeviceKind& a, const DeviceKind& b) {
    return a.dongle_ == b.dongle_ && (a.dongle_ || a.productID_ == b.productID_);
  }

 private:
  DeviceKind(bool isDongleKind, std::int64_t product)
      : dongle_(isDongleKind), productID_(product) {}

  bool dongle_;
  std::int64_t productID_;
};

namespace DeviceFilter {

// None when the device is not the maker's on the dongle's usage page. A missing property is
// passed as -1.
std::optional<DeviceKind> classify(std::int64_t vendor, std::int64_t product,
                                   std::int64_t usagePage);

}  // namespace DeviceFilter
}  // namespace quillby
