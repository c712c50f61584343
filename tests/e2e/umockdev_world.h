#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/proto.h"

namespace quillby::e2e {

// USB HID devices as udev and sysfs show them, written in umockdev's device description format so
// that umockdev-run and a testbed of our own load the same world.
struct HidInterface {
  int number;
  Bytes reportDescriptor;
  int hidraw;  // the node is /dev/hidraw<hidraw>
  // udev tagged the node for the seat's access list (a rule with TAG+="uaccess" matched it).
  bool uaccess = false;
};

struct UsbDevice {
  std::string port;  // "1-2": the device's place on the bus
  std::int64_t vendor;
  std::int64_t product;
  std::vector<HidInterface> interfaces;
};

// The dongle's protocol interface: consumer page, 512-byte reports both ways.
Bytes consumerDescriptor();
// What a dongle also carries, and what other devices are: a keyboard.
Bytes keyboardDescriptor();
// The protocol interface with its reports numbered as the protocol numbers them (0x12 and 0x14,
// 511 bytes after the ID, both ways): Windows's HID class driver takes only the reports a
// descriptor declares, where hidraw passes any.
Bytes numberedConsumerDescriptor();
// The dongle as Windows is given it: its protocol interface numberedConsumerDescriptor()'s.
UsbDevice numberedDongle(int hidraw, int keyboardHidraw = -1);
// A umockdev ioctl recording for a hidraw node: the report descriptor as HIDIOCGRDESCSIZE and
// HIDIOCGRDESC answer, which is how wine's HID bus reads it.
std::string descriptorIoctls(const std::string& devnode, const Bytes& descriptor);

// The dongle on /dev/hidraw<hidraw>, with its keyboard interface on /dev/hidraw<keyboardHidraw>
// unless that is negative.
UsbDevice dongle(int hidraw, int keyboardHidraw = -1);
// Another product of the maker and a device of another vendor, both on the consumer page.
UsbDevice otherProduct(int hidraw);
UsbDevice otherVendor(int hidraw);

std::string deviceNode(int hidraw);
// The hidraw node's syspath, as udev names it ("/sys/devices/...").
std::string hidrawSyspath(const UsbDevice& device, const HidInterface& interface);
std::string usbSyspath(const UsbDevice& device);

// The devices in umockdev's format, each parent once.
std::string umockdevDescription(const std::vector<UsbDevice>& devices);

// One op of a umockdev script: "w" (the program must write exactly this) or "r" (made readable
// after delayMs), with bytes below 32 written as ^@..^_ and ^ itself as ^`.
std::string scriptLine(char op, long delayMs, const Bytes& data);

}  // namespace quillby::e2e
