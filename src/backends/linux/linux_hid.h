#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "backends/linux/fd_watcher.h"
#include "ports/catalog.h"
#include "ports/hid_port.h"
#include "ports/main_queue.h"

namespace quillby {

// HID devices on Linux: hidraw nodes found and followed through udev, identified from udev's
// properties and sysfs alone, and read and written through the nodes. Access is each node's
// permissions (the udev rule grants them to the user at the seat), so there is no process-wide
// access to ask for. Made and used on the main thread.
class LinuxHid final : public HidPort {
 public:
  LinuxHid(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<FdWatcher> watcher);
  ~LinuxHid() override;
  LinuxHid(const LinuxHid&) = delete;
  LinuxHid& operator=(const LinuxHid&) = delete;

  // What to do when a node may not be opened: the answer of such an open.
  static constexpr std::string_view accessWords = N_(
      // TRANSLATORS: quillby udev-rule is a command, which stays as it is.
      "No access to the dongle: install the udev rule (quillby udev-rule)");
  // The same once a rule for the dongle is installed (as the package does): the rule is not the
  // fix then, and the doctor finds what is (another user at the seat, a login over ssh, ...).
  static constexpr std::string_view doctorWords = N_(
      // TRANSLATORS: quillby doctor is a command, which stays as it is.
      "No access to the dongle: quillby doctor tells why");

  // Discovery that failed (udev could not be reached) is tried again at the next call.
  HidResult start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) override;
  Opened open(const HidDeviceRecord& device, InputHandler onInput) override;

 private:
  class Discovery;

  HidResult discover();

  const std::shared_ptr<MainQueue> mainQueue_;
  const std::shared_ptr<FdWatcher> watcher_;
  const std::thread::id mainThread_;
  std::int64_t vendor_ = 0;
  std::int64_t usagePage_ = 0;
  Handlers handlers_;
  bool started_ = false;
  std::shared_ptr<Discovery> discovery_;
};

}  // namespace quillby
