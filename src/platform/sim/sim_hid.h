#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid_port.h"
#include "platform/main_queue.h"
#include "protocol/proto.h"

namespace quillby {

class DongleEmulator;
class SimHidManager;

// What the simulated platform and its devices share: the main queue that carries their events
// and the log of every call made on them.
struct SimHidContext {
  std::shared_ptr<MainQueue> mainQueue;
  mutable std::mutex mutex;
  std::vector<std::string> calls;

  void record(std::string call);
};

// A simulated HID interface, made by SimHid::plug(). Input reports and setReport can be scripted;
// setReport may be called from any thread, everything else belongs to the main thread.
class SimHidDevice final : public HidDevice, public std::enable_shared_from_this<SimHidDevice> {
 public:
  struct Properties {
    std::optional<std::int64_t> vendor, product, usagePage;
  };

  SimHidDevice(std::shared_ptr<SimHidContext> context, std::string name, Properties properties);
  ~SimHidDevice() override;

  const std::string& name() const { return name_; }
  const Properties& properties() const { return properties_; }
  bool isPlugged() const;
  bool hasInputHandler() const;

  // Hands a report to the registered handler, as work on the main queue. Dropped if the device is
  // unplugged or has no handler by then; a report longer than the registered buffer is cut to it.
  void sendInputReport(Bytes report);

  // What later setReport calls answer (0 at first). An unplugged device answers noDevice.
  void answerReports(HidStatus status);
  // From now on setReport blocks until released, one call per released permit...
  void holdReports();
  void releaseReports(int count);
  // ...or until holding ends.
  void releaseAllReports();
  // Blocks until count setReport calls are waiting in hold; false after timeout seconds.
  bool waitForHeldReports(int count, double timeout);
  // Blocks until count setReport calls have returned; false after timeout seconds.
  bool waitForReportsSet(std::size_t count, double timeout);
  // Every report that setReport returned for, in order.
  std::vector<Bytes> reportsSet() const;

  // Status of a write to a device that is gone.
  static constexpr HidStatus noDevice = static_cast<HidStatus>(0xE00002C0u);

  std::optional<std::int64_t> property(const std::string& key) override;
  void scheduleWithMainLoop() override;
  void registerInputReportHandler(std::uint8_t* buffer, std::size_t length,
                                  InputReportHandler handler) override;
  void unregisterInputReportHandler(std::uint8_t* buffer, std::size_t length) override;
  HidStatus setReport(HidReportType type, std::int64_t reportID,
                      std::span<const std::uint8_t> report) override;

 private:
  friend class SimHid;
  friend class SimHidManager;

  std::optional<std::int64_t> lookup(const std::string& key) const;
  void setPlugged(bool plugged);
  void wire(std::shared_ptr<DongleEmulator> emulator);
  void deliver(const Bytes& report);

  const std::shared_ptr<SimHidContext> context_;
  const std::string name_;
  const Properties properties_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool plugged_ = true;
  bool scheduled_ = false;
  std::uint8_t* buffer_ = nullptr;
  std::size_t bufferLength_ = 0;
  InputReportHandler handler_;
  HidStatus answer_ = 0;
  bool holding_ = false;
  int permits_ = 0;
  int held_ = 0;
  std::vector<Bytes> reports_;
  std::shared_ptr<DongleEmulator> emulator_;
};

// The simulated HID platform. Every event it reports (a device matching, a removal, an input
// report) reaches the handlers as work posted on the main queue it was given, never inside the
// call that caused it, so a test runs the queue to see it. A manager reports devices once it has
// been scheduled and opened (whatever the open answered), each device once until it is unplugged.
class SimHid final : public HidPlatform, public std::enable_shared_from_this<SimHid> {
 public:
  explicit SimHid(std::shared_ptr<MainQueue> mainQueue);

  // Any property may be missing. The name labels the device's calls in the log ("device1"...).
  std::shared_ptr<SimHidDevice> plug(std::optional<std::int64_t> vendor,
                                     std::optional<std::int64_t> product,
                                     std::optional<std::int64_t> usagePage, std::string name = {});
  // A Loop120 dongle; with an emulator, what it is sent goes to the emulator and what the
  // emulator answers comes back as the device's input reports.
  std::shared_ptr<SimHidDevice> plugDongle(std::shared_ptr<DongleEmulator> emulator = nullptr,
                                           std::string name = {});
  void unplug(const std::shared_ptr<SimHidDevice>& device);

  // What the managers' open() answers (0 at first).
  void answerOpen(HidStatus status) { openStatus_ = status; }
  // What checkAccess() answers (granted at first).
  void setAccess(HidAccess access) { access_ = access; }
  // With false, managers report every device, matching or not, as a platform might report an
  // interface whose primary usage page differs from the one matched.
  void enforceMatching(bool enforce) { enforceMatching_ = enforce; }

  // Every call made on the platform, its managers and its devices, in order:
  // "createManager", "setDeviceMatching PrimaryUsagePage=12 VendorID=13585",
  // "registerDeviceMatchingHandler", "registerDeviceRemovalHandler", "scheduleManager", "open",
  // "checkAccess listenEvent", "requestAccess listenEvent", and per device "<name>.property
  // VendorID", "<name>.schedule", "<name>.registerInputReportHandler 1024",
  // "<name>.unregisterInputReportHandler 1024" (with " wrong buffer" when it is not the buffer
  // registered), "<name>.setReport output 20 512" (type, report ID, length).
  std::vector<std::string> calls() const;
  void clearCalls();
  // The matching dictionary of the last manager that was given one.
  std::map<std::string, std::int64_t> matching() const { return matching_; }

  std::shared_ptr<HidManager> createManager() override;
  HidAccess checkAccess(HidRequestType type) override;
  void requestAccess(HidRequestType type) override;

 private:
  friend class SimHidManager;

  const std::shared_ptr<SimHidContext> context_;
  HidStatus openStatus_ = 0;
  HidAccess access_ = HidAccess::granted;
  bool enforceMatching_ = true;
  int nextDevice_ = 1;
  std::map<std::string, std::int64_t> matching_;
  std::vector<std::shared_ptr<SimHidDevice>> plugged_;
  std::vector<std::weak_ptr<SimHidManager>> managers_;
};

}  // namespace quillby
