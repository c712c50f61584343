#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/windows/message_loop.h"
#include "ports/hid_port.h"

namespace quillby {

class CollectionReader;

// HID devices on Windows: the collections of the HID interface class, found through SetupAPI and
// followed through WM_DEVICECHANGE on the loop's window; identified by HidD_GetAttributes (vendor,
// product) and HidP_GetCaps (the collection's usage page), so that of a composite device only the
// collection on the usage page asked for is reported. A collection is opened shared, overlapped:
// input reports come through overlapped reads waited for on the loop, output reports are written,
// at the collection's own length, on the sender's thread. Made and used on the main thread.
class WindowsHid final : public HidPort {
 public:
  explicit WindowsHid(std::shared_ptr<MessageLoop> loop);
  ~WindowsHid() override;
  WindowsHid(const WindowsHid&) = delete;
  WindowsHid& operator=(const WindowsHid&) = delete;

  HidResult start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) override;
  Opened open(const HidDeviceRecord& device, InputHandler onInput) override;

 private:
  // Looks at the collections present: those new are reported as arrived, those gone as removed.
  void rescan();
  // Looks again a moment after a change, and once more, for a collection still starting.
  void lookLater();
  // Asks the system to tell of changes to the HID collections, unless it already does.
  void listen();
  LRESULT deviceChanged(WPARAM event);
  // Tells the open collections' readers that a device arrived.
  void readAgain();

  const std::shared_ptr<MessageLoop> loop_;
  const std::thread::id mainThread_;
  std::int64_t vendor_ = 0;
  std::int64_t usagePage_ = 0;
  Handlers handlers_;
  bool started_ = false;
  bool rescanPosted_ = false;
  bool unheardLookPosted_ = false;
  HDEVNOTIFY notification_ = nullptr;
  std::unique_ptr<MessageLoop::Watch> changes_;
  // The matching collections present, by their path as lower-case as the system compares them.
  std::map<std::wstring, HidDeviceRecord> present_;
  std::uint64_t nextId_ = 1;
  std::vector<std::weak_ptr<CollectionReader>> readers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillby
