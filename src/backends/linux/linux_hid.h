#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "backends/linux/fd_watcher.h"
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

  HidResult start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) override;
  HidResult restart() override;
  bool accessGranted() override;
  void requestAccess() override;
  Opened open(const HidDeviceRecord& device, InputHandler onInput) override;

  std::string accessProblem() const override;
  std::string restartProblem() const override;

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
