#pragma once

#include <libudev.h>

#include <optional>

#include "ports/hid_port.h"

namespace quillby {

// What udev and sysfs say of a hidraw node (vendor and product from its HID device, the primary
// usage page from its report descriptor); none for a node without a device file.
std::optional<HidDeviceRecord> describeHidraw(udev_device* node);

// The number of the USB interface a hidraw node belongs to, none for a device not on USB.
std::optional<int> usbInterfaceNumber(udev_device* node);

}  // namespace quillby
