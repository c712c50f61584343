/*
 * Describes a hidraw node from what udev and sysfs hold about the devices above it. describeHidraw
 * climbs to the HID parent, takes both ids from one property text, and passes the raw descriptor
 * bytes to HidDescriptor for the usage page. usbInterfaceNumber climbs to the USB interface
 * instead and shares only the strict hex parser. Details that cannot be read stay empty.
 */
#include "backends/linux/hidraw_node.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "backends/linux/hid_descriptor.h"

namespace quillby {
namespace {

// The kernel's own limit for a report descriptor (HID_MAX_DESCRIPTOR_SIZE).
constexpr std::size_t descriptorLimit = 4096;

// The whole text must be hex digits that fit 32 bits: "00003511" gives 13585, while "0x35", "35 "
// and an empty text give none.
std::optional<std::int64_t> hexNumber(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// HID_ID is "bus:vendor:product" in hex ("0003:00003511:00002F06").
std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> parseHidId(
    std::string_view hidId) {
  const auto first = hidId.find(':');
  const auto second = first == std::string_view::npos ? first : hidId.find(':', first + 1);
  // The bus must parse but is then dropped. In the sample above the colons are at 4 and 13, so the
  // vendor is the eight characters from 5. A third colon would fall into the product text and fail
  // it.
  if (second == std::string_view::npos || !hexNumber(hidId.substr(0, first))) return {};
  const auto vendor = hexNumber(hidId.substr(first + 1, second - first - 1));
  const auto product = hexNumber(hidId.substr(second + 1));
  // Both ids or neither, so a record never carries half a pair.
  if (!vendor || !product) return {};
  return {vendor, product};
}

// Binary and may hold NULs: read as a file, since udev's attribute values stop at the first.
std::vector<std::uint8_t> readDescriptor(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  std::array<std::uint8_t, 1024> chunk{};
  while (bytes.size() < descriptorLimit) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    // End of file or an error ends the loop; the bytes read so far are still returned, and the
    // parser checks lengths itself.
    if (count <= 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::optional<HidDeviceRecord> describeHidraw(udev_device* node) {
  const char* devnode = udev_device_get_devnode(node);
  if (devnode == nullptr) return std::nullopt;
  HidDeviceRecord record;
  record.path = devnode;
  // Owned by the node.
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
  // Without a HID parent the record still goes out, with its path alone.
  if (hid == nullptr) return record;
  if (const char* hidId = udev_device_get_property_value(hid, "HID_ID")) {
    std::tie(record.vendor, record.product) = parseHidId(hidId);
  }
  if (const char* syspath = udev_device_get_syspath(hid)) {
    record.usagePage = HidDescriptor::primaryUsagePage(
        readDescriptor(std::string(syspath) + "/report_descriptor"));
  }
  return record;
}

std::optional<int> usbInterfaceNumber(udev_device* node) {
  // Owned by the node.
  udev_device* interface =
      udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_interface");
  if (interface == nullptr) return std::nullopt;
  const char* number = udev_device_get_sysattr_value(interface, "bInterfaceNumber");
  if (number == nullptr) return std::nullopt;
  // sysfs writes this number in hex, so "0a" is interface 10.
  const auto value = hexNumber(number);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace quillby
