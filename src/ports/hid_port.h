#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace quillby {

// What opening, starting or writing came to.
struct HidResult {
  enum class Kind {
    ok,
    // The platform does not let this process reach the device (a privilege, a device node's
    // permissions); the description says how to grant the access.
    notPermitted,
    // The device went away.
    gone,
    failed,
  };

  Kind kind = Kind::ok;
  // For the kinds other than ok: the platform's status or error number, and the system's own
  // description of it when it has one (empty otherwise). For notPermitted, the description is the
  // platform's own words for what the user can do about it, shown to them as they are.
  std::int64_t code = 0;
  std::string description;

  static HidResult ok() { return {}; }
  static HidResult notPermitted(std::string fix, std::int64_t code = 0) {
    return {Kind::notPermitted, code, std::move(fix)};
  }
  static HidResult gone(std::int64_t code = 0, std::string description = {}) {
    return {Kind::gone, code, std::move(description)};
  }
  static HidResult failed(std::int64_t code, std::string description = {}) {
    return {Kind::failed, code, std::move(description)};
  }

  bool isOk() const { return kind == Kind::ok; }
  friend bool operator==(const HidResult&, const HidResult&) = default;
};

// One HID interface as discovery reports it. A property the device does not have is none.
struct HidDeviceRecord {
  // Tells interfaces apart: the same id is the same interface from its arrival to its removal.
  std::uint64_t id = 0;
  std::optional<std::int64_t> vendor;
  std::optional<std::int64_t> product;
  std::optional<std::int64_t> usagePage;
  // Where the interface lives, for messages ("/dev/hidraw3").
  std::string path;

  friend bool operator==(const HidDeviceRecord&, const HidDeviceRecord&) = default;
};

// An opened interface. Input reports reach the handler given to HidPort::open() until the last
// holder lets the connection go; then the interface is closed. Pending writes hold it too, so it is
// never written after it was closed.
class HidConnection {
 public:
  virtual ~HidConnection() = default;
  // Writes one whole output report, report ID first. May block: never called on the main thread.
  virtual HidResult write(std::span<const std::uint8_t> report) = 0;
};

// The platform's HID devices: discovery, opening, and the platform's words for what goes wrong.
// Everything but HidConnection::write() belongs to the main thread; every handler runs on the main
// loop, never inside the call that caused it.
class HidPort {
 public:
  struct Handlers {
    // A matching interface is present when discovery starts, or arrives later.
    std::function<void(const HidDeviceRecord&)> arrived = [](const HidDeviceRecord&) {};
    // An interface reported by arrived went away.
    std::function<void(const HidDeviceRecord&)> removed = [](const HidDeviceRecord&) {};
  };
  // One input report's bytes, valid during the call only.
  using InputHandler = std::function<void(std::span<const std::uint8_t> report)>;

  struct Opened {
    std::shared_ptr<HidConnection> connection;  // null when the open failed
    HidResult result;
  };

  virtual ~HidPort() = default;

  // Starts discovery of the interfaces of this vendor whose primary usage page is usagePage. A
  // result other than ok means the platform refused discovery (where it can, the backend offers
  // the user the missing access itself); devices it still reports are reported all the same. Called
  // again after such a result, it tries again with the first call's handlers, and answers what
  // stands now; once it has answered ok, a call changes nothing.
  virtual HidResult start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) = 0;
  virtual Opened open(const HidDeviceRecord& device, InputHandler onInput) = 0;
};

}  // namespace quillby
