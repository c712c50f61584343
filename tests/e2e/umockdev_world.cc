/*
 * Builds the text from which umockdev emulates USB HID devices: their sysfs and udev description,
 * the ioctl answers for a report descriptor, and script lines. The factory functions fill
 * UsbDevice values, and the path helpers derive each syspath from the port, interface number and
 * hidraw number. The description goes through the same helpers as the syspath functions, so a path
 * asked for by a test matches the one loaded. No state is kept between calls.
 */
#include "e2e/umockdev_world.h"

#include <cstdio>
#include <set>

namespace quillby::e2e {
namespace {

// The width is a minimum, padded with zeros: 7 at width 4 gives "0007", while a larger value keeps
// its extra digits. The buffer holds the 16 digits of a 64-bit value and the terminator.
std::string hexDigits(std::int64_t value, int width, bool upper = true) {
  char text[17] = {};
  std::snprintf(text, sizeof text, upper ? "%0*llX" : "%0*llx", width,
                static_cast<unsigned long long>(value));
  return text;
}

Bytes fromHex(const char* text) {
  Bytes out;
  unsigned value = 0;
  int consumed = 0;
  // %n stores how far the scan got, skipped blanks included, and isn't counted in the result, so 1
  // means a byte was read. The loop ends at the end of the text or at the first thing that isn't
  // hex.
  while (std::sscanf(text, " %2x%n", &value, &consumed) == 1) {
    out.push_back(static_cast<std::uint8_t>(value));
    text += consumed;
  }
  return out;
}

std::string hidName(const UsbDevice& device, const HidInterface& interface) {
  // The suffix comes from the hidraw number, so two interfaces of one product get different names:
  // hidraw 0 ends in ".0001".
  return "0003:" + hexDigits(device.vendor, 4) + ":" + hexDigits(device.product, 4) + "." +
         hexDigits(interface.hidraw + 1, 4);
}

std::string interfacePath(const UsbDevice& device, const HidInterface& interface) {
  return "/devices/pci0000:00/0000:00:14.0/usb1/" + device.port + "/" + device.port + ":1." +
         std::to_string(interface.number);
}

}  // namespace

Bytes consumerDescriptor() {
  return fromHex(
      "05 0C 09 01 A1 01 85 01 15 00 26 FF 00 75 08 96 FF 01 09 01 81 02 09 01 91 02 C0");
}

Bytes keyboardDescriptor() {
  return fromHex("05 01 09 06 A1 01 05 07 19 E0 29 E7 15 00 25 01 75 01 95 08 81 02 C0");
}

Bytes numberedConsumerDescriptor() {
  return fromHex(
      "05 0C 09 01 A1 01 15 00 26 FF 00 75 08 85 12 96 FF 01 09 01 81 02 09 01 91 02 85 14 96 FF "
      "01 "
      "09 01 81 02 09 01 91 02 C0");
}

UsbDevice numberedDongle(int hidraw, int keyboardHidraw) {
  auto device = dongle(hidraw, keyboardHidraw);
  // dongle() adds the protocol interface last, with or without a keyboard, so back() is the one to
  // change.
  device.interfaces.back().reportDescriptor = numberedConsumerDescriptor();
  return device;
}

std::string descriptorIoctls(const std::string& devnode, const Bytes& descriptor) {
  // struct hidraw_report_descriptor: a 32-bit size (little-endian), then 4096 bytes.
  constexpr std::size_t capacity = 4096;
  std::string size;
  // Lowest byte first: a descriptor of 27 bytes gives "1B000000".
  for (int shift = 0; shift < 32; shift += 8) {
    size += hexDigits(static_cast<std::int64_t>((descriptor.size() >> shift) & 0xFFU), 2);
  }
  std::string whole = size;
  // Zeros fill the rest, so the recorded answer has the full length of the struct however short
  // the descriptor is.
  for (std::size_t i = 0; i < capacity; ++i) {
    whole += hexDigits(i < descriptor.size() ? descriptor[i] : 0, 2);
  }
  return "@DEV " + devnode + "\nHIDIOCGRDESCSIZE 0 " + size + "\nHIDIOCGRDESC 0 " + whole + "\n";
}

UsbDevice dongle(int hidraw, int keyboardHidraw) {
  UsbDevice device{"1-2", Proto::vendorID, Proto::productID, {}};
  if (keyboardHidraw >= 0) device.interfaces.push_back({0, keyboardDescriptor(), keyboardHidraw});
  device.interfaces.push_back({3, consumerDescriptor(), hidraw});
  return device;
}

UsbDevice otherProduct(int hidraw) {
  return {"1-3", Proto::vendorID, 0x2F07, {{0, consumerDescriptor(), hidraw}}};
}

UsbDevice otherVendor(int hidraw) {
  return {"1-4", 0x046D, 0xC52B, {{0, consumerDescriptor(), hidraw}}};
}

std::string deviceNode(int hidraw) {
  return "/dev/hidraw" + std::to_string(hidraw);
}

std::string hidrawSyspath(const UsbDevice& device, const HidInterface& interface) {
  return "/sys" + interfacePath(device, interface) + "/" + hidName(device, interface) +
         "/hidraw/hidraw" + std::to_string(interface.hidraw);
}

std::string usbSyspath(const UsbDevice& device) {
  return "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + device.port;
}

std::string umockdevDescription(const std::vector<UsbDevice>& devices) {
  // Parents first: adding a device sends udev's "add" for it, and whoever hears of a hidraw node
  // looks at its parents at once.
  std::string text;
  std::set<std::string> described;
  for (const auto& device : devices) {
    // Drops the leading "/sys", since the paths on P: lines start at "/devices".
    const std::string usb = usbSyspath(device).substr(4);
    // A port listed twice gets its USB parent once, with the ids of the first entry; the
    // interfaces of both are still written.
    if (described.insert(usb).second) {
      // The doubled backslash leaves a literal \n in the text, which stands for the newline ending
      // the attribute's value; the real newline ends the line, and an empty line ends the device.
      text += "P: " + usb +
              "\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: SUBSYSTEM=usb\nA: idVendor=" +
              hexDigits(device.vendor, 4, false) +
              "\\n\nA: idProduct=" + hexDigits(device.product, 4, false) + "\\n\n\n";
    }
    for (const auto& interface : device.interfaces) {
      const std::string node = "hidraw" + std::to_string(interface.hidraw);
      const std::string intf = interfacePath(device, interface);
      const std::string hid = intf + "/" + hidName(device, interface);
      text += "P: " + intf +
              "\nE: DEVTYPE=usb_interface\nE: DRIVER=usbhid\nE: SUBSYSTEM=usb\nA: "
              "bInterfaceClass=03\\n\nA: bInterfaceNumber=" +
              hexDigits(interface.number, 2) + "\\n\n\n";
      text += "P: " + hid +
              "\nE: DRIVER=hid-generic\nE: HID_ID=0003:" + hexDigits(device.vendor, 8) + ":" +
              hexDigits(device.product, 8) +
              "\nE: HID_NAME=Test device\nE: SUBSYSTEM=hid\nH: report_descriptor=";
      for (const auto byte : interface.reportDescriptor) text += hexDigits(byte, 2);
      text += "\n\n";
      // The hidraw number is also the minor, so MINOR and the dev attribute agree and differ from
      // node to node.
      text += "P: " + hid + "/hidraw/" + node + "\nN: " + node + "\nE: DEVNAME=/dev/" + node +
              "\nE: MAJOR=240\nE: MINOR=" + std::to_string(interface.hidraw) +
              "\nE: SUBSYSTEM=hidraw" +
              (interface.uaccess ? "\nE: TAGS=:uaccess:\nE: CURRENT_TAGS=:uaccess:" : "") +
              "\nA: dev=240:" + std::to_string(interface.hidraw) + "\\n\n\n";
    }
  }
  return text;
}

std::string scriptLine(char op, long delayMs, const Bytes& data) {
  std::string line{op};
  line += " " + std::to_string(delayMs) + " ";
  for (const auto byte : data) {
    // Tested before the control bytes because ^ introduces their escapes: byte 0 becomes ^@ and
    // byte 10 becomes ^J, so a newline in the data can't end the script line early.
    if (byte == '^') {
      line += "^`";
    } else if (byte < 32) {
      line += '^';
      line += static_cast<char>(byte + 64);
    } else {
      line += static_cast<char>(byte);
    }
  }
  return line + "\n";
}

}  // namespace quillby::e2e
