#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/entry_point.h"
#include "backends/sim/sim_platform.h"
#include "emulator/dongle_emulator.h"
#include "ports/main_queue.h"
#include "simulator/driver.h"
#include "simulator/observed_ports.h"
#include "simulator/scenario.h"
#include "text/language.h"

namespace quillby {

// The simulated platform, its emulated dongles and the application running on it, driven one
// scenario command at a time.
class World {
 public:
  using Error = std::optional<std::string>;

  struct Options {
    bool transcript = true;   // print sends, log lines, alerts, windows
    bool utcTimes = true;     // readings' times of day in UTC (scripts) or local time
    bool inlineSends = true;  // transmits run at once, for a deterministic run
    // The language the application shows; null for its own English. The scenario's menu titles
    // stay English and are looked up in it.
    std::shared_ptr<const Catalog> catalog;
  };

  World(std::shared_ptr<MainQueue> queue, Driver& driver, std::ostream& out, Options options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Error execute(const ScenarioCommand& command);
  bool isRunning() const { return process_.has_value() && !quit_; }
  // The display as the menu shows it now.
  std::string display() const;

 private:
  struct Dongle {
    std::string name;
    std::shared_ptr<SimHidDevice> device;
    std::shared_ptr<DongleEmulator> emulator;
  };
  struct Device {
    std::int64_t productID;
    std::shared_ptr<SimHidDevice> device;
  };

  Error start();
  Error plugDongle(const std::string& name);
  Error unplugDongle(const std::string& name);
  Error plugDevice(std::int64_t productID);
  Error unplugDevice(std::int64_t productID);
  Error withNewestDongle(const std::function<void(DongleEmulator&)>& change);
  Error holdWrites(bool hold);
  Error companion(bool running);
  Error drain(double seconds);
  void drainTick(int generation);
  Error needsApplication() const;
  // A menu title as the scenario writes it, "Row > Title", as the menu shows it.
  std::string shownTitle(const std::string& title) const;
  void terminate();
  void startupSwitch(bool on);
  bool printing() const;
  void print(const std::string& text);

  std::shared_ptr<MainQueue> queue_;
  Driver& driver_;
  std::ostream& out_;
  Options options_;
  SimPlatform sim_;
  std::shared_ptr<ObservedPorts::StartAtLogin> observedAutostart_;

  std::vector<Dongle> dongles_;  // plugged, oldest first
  std::vector<Device> devices_;
  // Where the copy runs: by default where the rules install it from, a download for Linux's and
  // Windows'.
  std::optional<std::string> location_;
  bool readOnly_ = false;
  // Whose install rules: "mac", "linux" or "windows".
  std::string rules_ = "mac";
  std::optional<RunningApps::ProcessId> companion_;
  std::optional<AppProcess> process_;
  bool quit_ = false;
  // Requests and log lines go unprinted, for scenarios that span days.
  bool quiet_ = false;
  // The newest headset loses a level code each drainSeconds_ it is on; 0 while it does not.
  double drainSeconds_ = 0;
  double drainedSeconds_ = 0;
  int drainGeneration_ = 0;
};

}  // namespace quillby
