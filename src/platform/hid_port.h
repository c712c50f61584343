#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quillby {

// The HID manager and devices as the dongle channel uses them. Statuses are the platform's
// 32-bit codes: 0 is success.
using HidStatus = std::int32_t;
// The application lacks the Input Monitoring privilege.
inline constexpr HidStatus notPermitted = static_cast<HidStatus>(0xE00002E2u);

enum class HidReportType { input = 0, output = 1, feature = 2 };
enum class HidRequestType { postEvent = 0, listenEvent = 1 };
enum class HidAccess { granted = 0, denied = 1, unknown = 2 };

// One HID interface. Handles are compared by identity (the shared pointer's address).
class HidDevice {
 public:
  // Called on the main loop with a pointer into the registered buffer and the report's length.
  using InputReportHandler =
      std::function<void(HidStatus result, HidReportType type, std::uint32_t reportID,
                         const std::uint8_t* report, std::size_t length)>;

  virtual ~HidDevice() = default;
  // The number stored under key ("VendorID", "ProductID", "PrimaryUsagePage"); none when the
  // device lacks the property or it is not a number.
  virtual std::optional<std::int64_t> property(const std::string& key) = 0;
  // From now on the device's handlers run on the main loop.
  virtual void scheduleWithMainLoop() = 0;
  // buffer (length bytes) belongs to the caller and must stay valid until unregistered.
  virtual void registerInputReportHandler(std::uint8_t* buffer, std::size_t length,
                                          InputReportHandler handler) = 0;
  virtual void unregisterInputReportHandler(std::uint8_t* buffer, std::size_t length) = 0;
  // Writes one report, report ID included as its first byte. May block: never call it on the
  // main thread.
  virtual HidStatus setReport(HidReportType type, std::int64_t reportID,
                              std::span<const std::uint8_t> report) = 0;
};

using HidDeviceRef = std::shared_ptr<HidDevice>;

// Discovers the devices that match a dictionary of numeric properties.
class HidManager {
 public:
  using DeviceHandler = std::function<void(const HidDeviceRef&)>;

  virtual ~HidManager() = default;
  // Only devices whose properties hold every one of these values are reported.
  virtual void setDeviceMatching(const std::map<std::string, std::int64_t>& matching) = 0;
  // Called for every matching device present when the manager opens and every later arrival.
  virtual void registerDeviceMatchingHandler(DeviceHandler handler) = 0;
  // Called when a reported device goes away.
  virtual void registerDeviceRemovalHandler(DeviceHandler handler) = 0;
  // From now on the manager's handlers run on the main loop.
  virtual void scheduleWithMainLoop() = 0;
  virtual HidStatus open() = 0;
};

class HidPlatform {
 public:
  virtual ~HidPlatform() = default;
  virtual std::shared_ptr<HidManager> createManager() = 0;
  virtual HidAccess checkAccess(HidRequestType type) = 0;
  // Asks the system to offer the privilege to the user.
  virtual void requestAccess(HidRequestType type) = 0;
};

}  // namespace quillby
