/*
 * Tells the dongle from the maker's other devices by product id, once vendor and usage page have
 * both matched.
 */
#include "transport/device_filter.h"

#include "protocol/proto.h"

namespace quillby::DeviceFilter {

std::optional<DeviceKind> classify(std::int64_t vendor, std::int64_t product,
                                   std::int64_t usagePage) {
  if (vendor != Proto::vendorID || usagePage != Proto::usagePage) return std::nullopt;
  if (product == Proto::productID) return DeviceKind::dongle();
  return DeviceKind::otherShokz(product);
}

}  // namespace quillby::DeviceFilter
