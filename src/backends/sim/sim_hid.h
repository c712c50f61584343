#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ports/catalog.h"
#include "ports/hid_port.h"
#include "ports/main_queue.h"
#include "protocol/proto.h"

namespace quillby {

class DongleEmulator;

// A simulated HID interface, made by SimHid::plug(): a test's handle to script what opening and
// writing it answer and to see what reached it. write() runs on any thread (through a connection),
// everything else belongs to the main thread, inspections excepted.
class SimHidDevice final : public std::enable_shared_from_this<SimHidDevice> {
 public:
  SimHidDevice(std::shared_ptr<MainQueue> mainQueue, HidDeviceRecord record);

  const HidDeviceRecord& record() const { return record_; }
  const std::string& name() const { return record_.path; }
  bool isPlugged() const;

  // Hands a report to every open connection's input handler, as work on the main queue. Dropped if
  // the device is unplugged or not open by then.
  void sendInputReport(Bytes report);

  // What later opens answer (ok at first).
  void answerOpen(HidResult result);
  // Every open asked for, whatever it answered.
  int openAttempts() const;
  // Whether some connection to the device is still held.
  bool isOpen() const;

  // What later writes answer (ok at first). An unplugged device answers gone.
  void answerReports(HidResult result);
  // From now on writes block until released, one write per released permit...
  void holdReports();
  void releaseReports(int count);
  // ...or until holding ends.
  void releaseAllReports();
  // Blocks until count writes are waiting in hold; false after timeout seconds.
  bool waitForHeldReports(int count, double timeout);
  // Blocks until count writes have returned; false after timeout seconds.
  bool waitForReportsSet(std::size_t count, double timeout);
  // The latest reports a write returned for, oldest first: at most keptReports() of them.
  std::vector<Bytes> reportsSet() const;
  // How many reports reportsSet() keeps (1024 at first); 0 keeps none, for long runs that watch
  // the emulator instead.
  void keepReports(std::size_t latest);
  std::size_t keptReports() const;

  // What a write to a device that is gone answers.
  static constexpr std::int64_t noDevice = 0xE00002C0;

 private:
  friend class SimHid;
  friend class SimHidConnection;

  void setPlugged(bool plugged);
  void wire(std::shared_ptr<DongleEmulator> emulator);
  HidPort::Opened open(HidPort::InputHandler onInput);
  void close(std::uint64_t connection);
  HidResult write(std::span<const std::uint8_t> report);
  void deliver(const Bytes& report);

  const std::shared_ptr<MainQueue> mainQueue_;
  const HidDeviceRecord record_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool plugged_ = true;
  HidResult openAnswer_;
  int openAttempts_ = 0;
  std::uint64_t nextConnection_ = 1;
  std::vector<std::pair<std::uint64_t, HidPort::InputHandler>> connections_;
  HidResult answer_;
  bool holding_ = false;
  int permits_ = 0;
  int held_ = 0;
  std::deque<Bytes> reports_;
  std::size_t keep_ = 1024;
  std::size_t written_ = 0;  // every write that returned, kept or not
  std::shared_ptr<DongleEmulator> emulator_;
};

// The simulated HID platform, with the Mac's privilege to read input devices. Every event it
// reports (an arrival, a removal, an input report) reaches the handlers as work posted on the main
// queue it was given, never inside the call that caused it, so a test runs the queue to see it.
// Once discovery has started (whatever start() answered) each plugged device that matches is
// reported once until it is unplugged.
//
// Opening the HID manager answers what the script set. When it answers notPermitted the user is
// asked for the privilege (counted in accessRequests()). A later start() opens the manager again
// only once the privilege is granted (counted in restarts()); should it still fail, the privilege
// only takes effect after the application starts again, and the answer says so.
class SimHid final : public HidPort, public std::enable_shared_from_this<SimHid> {
 public:
  // What discovery was started for.
  struct Discovery {
    std::int64_t vendor = 0;
    std::int64_t usagePage = 0;
    friend bool operator==(const Discovery&, const Discovery&) = default;
  };

  explicit SimHid(std::shared_ptr<MainQueue> mainQueue);

  // Any property may be missing. The name is the device's path ("device1"... by default).
  std::shared_ptr<SimHidDevice> plug(std::optional<std::int64_t> vendor,
                                     std::optional<std::int64_t> product,
                                     std::optional<std::int64_t> usagePage, std::string name = {});
  // A Loop120 dongle; with an emulator, what is written to it goes to the emulator and what the
  // emulator answers comes back as the device's input reports.
  std::shared_ptr<SimHidDevice> plugDongle(
      const std::shared_ptr<DongleEmulator>& emulator = nullptr, std::string name = {});
  void unplug(const std::shared_ptr<SimHidDevice>& device);

  // What opening the HID manager answers (ok at first); a notPermitted answer needs no words.
  void answerOpen(HidResult result) { openAnswer_ = std::move(result); }
  // Whether the user has granted the privilege (yes at first).
  void setAccess(bool granted) { accessGranted_ = granted; }
  // With false, discovery reports every device, matching or not, as a platform might report an
  // interface whose primary usage page differs from the one asked for.
  void enforceMatching(bool enforce) { enforceMatching_ = enforce; }

  std::optional<Discovery> discovery() const { return discovery_; }
  int restarts() const { return restarts_; }
  int accessRequests() const { return accessRequests_; }

  HidResult start(std::int64_t vendor, std::int64_t usagePage, Handlers handlers) override;
  Opened open(const HidDeviceRecord& device, InputHandler onInput) override;

  // The Mac's words: what to do when the privilege is missing, and that a privilege granted now
  // only takes effect after a restart.
  static constexpr std::string_view accessWords = N_(
      // TRANSLATORS: Input Monitoring and the place in the Mac's System Settings, as they are named
      // in the language.
      "Needs Input Monitoring permission (System Settings > Privacy & Security)");
  static constexpr std::string_view restartWords =
      N_("Allowed, but it only takes effect after a restart: quit and open Quillby again");

 private:
  std::shared_ptr<SimHidDevice> add(HidDeviceRecord record, std::string name,
                                    const std::shared_ptr<DongleEmulator>& emulator);
  void offer(const std::shared_ptr<SimHidDevice>& device);
  void offerAll();
  HidResult openManager();
  bool matches(const HidDeviceRecord& record) const;
  bool wasReported(std::uint64_t id) const;

  const std::shared_ptr<MainQueue> mainQueue_;
  HidResult openAnswer_;
  HidResult started_;
  bool accessGranted_ = true;
  bool enforceMatching_ = true;
  int restarts_ = 0;
  int accessRequests_ = 0;
  std::uint64_t nextDevice_ = 1;
  std::optional<Discovery> discovery_;
  Handlers handlers_;
  std::vector<std::shared_ptr<SimHidDevice>> plugged_;
  std::vector<std::uint64_t> reported_;
};

}  // namespace quillby
