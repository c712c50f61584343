/*
 * Runs the real application objects on a simulated platform, either from a script in virtual time
 * or as a built-in story in real time. Both entry points parse text into commands and feed them to
 * a World, which owns the simulated ports, applies each command and then lets the Driver run the
 * work that became due. The Driver is what separates the two modes: one moves a virtual clock, the
 * other runs a real loop. Output reaches the stream through callbacks from the ports, or by
 * reading the status bar back as a display. A quit is final for a World.
 */
#include "app/simulation.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/entry_point.h"
#include "app/known_apps.h"
#include "app/observed_ports.h"
#include "app/scenario.h"
#include "app/transcript.h"
#include "platform/run_loop.h"
#include "platform/sim/dongle_emulator.h"
#include "platform/sim/inline_queue.h"
#include "platform/sim/sim_about_panel.h"
#include "platform/sim/sim_alerts.h"
#include "platform/sim/sim_app_bundle.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_hid.h"
#include "platform/sim/sim_login_item_service.h"
#include "platform/sim/sim_running_apps.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_system_log.h"
#include "platform/sim/sim_text_windows.h"
#include "platform/sim/sim_user_defaults.h"
#include "platform/sim/sim_wake_notifier.h"
#include "platform/sim/sim_workspace.h"
#include "platform/sim/virtual_main_loop.h"

namespace quillby::Simulation {
namespace {

using Kind = ScenarioCommand::Kind;
using TimePoint = std::chrono::system_clock::time_point;
using Error = std::optional<std::string>;

// plugDevice() gives its devices this vendor and usage page, so they differ by product ID alone.
constexpr std::int64_t shokzVendor = 0x3511;
constexpr std::int64_t consumerPage = 0x0C;
constexpr const char* licenseText =
    "Quillby\n\nPermission is granted to use, copy and share this software.\n";

// 2026-01-01 12:00:00 UTC, where every scripted run begins.
TimePoint scriptStart() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12};
}

std::string timeOfDay(TimePoint when, bool utc) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  if (utc) {
    gmtime_r(&seconds, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  // The formatted time takes eight characters and a terminator, which fits with room to spare.
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &parts);
  return text;
}

// Moves time for the world: virtual time that jumps, or the real clock.
class Driver {
 public:
  virtual ~Driver() = default;
  // Lets the given number of seconds pass and runs the work that falls due meanwhile.
  virtual void wait(double seconds) = 0;
  // Runs what is due now.
  virtual void settle() = 0;
  // Seconds since the run began; transcript lines take their time prefix from it.
  virtual double elapsed() const = 0;
};

class VirtualDriver final : public Driver {
 public:
  // Keeps a reference, so the loop must outlive the driver.
  explicit VirtualDriver(VirtualMainLoop& loop) : loop_(loop) {}
  // What is still waiting at the end holds the application, which holds the loop.
  ~VirtualDriver() override { loop_.discardPending(); }
  // A copy's destructor would discard work still pending in the loop that both refer to.
  VirtualDriver(const VirtualDriver&) = delete;
  VirtualDriver& operator=(const VirtualDriver&) = delete;
  void wait(double seconds) override { loop_.advance(seconds); }
  void settle() override { loop_.runUntilIdle(); }
  double elapsed() const override { return loop_.elapsed(); }

 private:
  VirtualMainLoop& loop_;
};

class RealDriver final : public Driver {
 public:
  // The steady clock keeps elapsed() unaffected by changes to the wall clock.
  explicit RealDriver(RunLoop& loop) : loop_(loop), start_(std::chrono::steady_clock::now()) {}
  void wait(double seconds) override {
    // The loop runs until this timer stops it, so application work and repeating timers proceed
    // during the wait. The callback may hold this because run() returns before wait() does.
    loop_.asyncAfter(seconds, [this] { loop_.stop(); });
    loop_.run();
  }
  // A stop with no delay turns the loop just long enough to reach it.
  void settle() override { wait(0); }
  double elapsed() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  RunLoop& loop_;
  std::chrono::steady_clock::time_point start_;
};

// A plugged dongle under its script name. The device is what gets unplugged; the emulator is what
// headset and battery commands change.
struct Dongle {
  std::string name;
  std::shared_ptr<SimHidDevice> device;
  std::shared_ptr<DongleEmulator> emulator;
};

// A plugged device without an emulator behind it, known to scripts by its product ID.
struct Device {
  std::int64_t productID;
  std::shared_ptr<SimHidDevice> device;
};

// The simulated platform, its emulated dongles and the application running on it.
class World {
 public:
  struct Options {
    bool transcript = true;   // print sends, log lines, alerts, windows
    bool utcTimes = true;     // readings' times of day in UTC (scripts) or local time
    bool inlineSends = true;  // transmits run at once, for a deterministic run
  };

  World(std::shared_ptr<MainQueue> queue, Driver& driver, std::ostream& out, Options options);
  // The ports' callbacks capture this, so a copy would leave them pointing at the first object.
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Applies one command and returns nothing on success or a message on failure. Commands after a
  // quit are refused.
  Error execute(const ScenarioCommand& command);
  // False before start and after quit. process_ stays set after a quit, so quit_ has to be checked
  // too.
  bool isRunning() const { return process_.has_value() && !quit_; }
  // The display as the menu shows it now.
  std::string display() const;

 private:
  Error start();
  Error plugDongle(const std::string& name);
  Error unplugDongle(const std::string& name);
  Error plugDevice(std::int64_t productID);
  Error unplugDevice(std::int64_t productID);
  // Applies the change to the dongle plugged last, or fails when none is plugged.
  Error withNewestDongle(const std::function<void(DongleEmulator&)>& change);
  Error companion(bool running);
  Error needsApplication() const;
  void terminate();
  void print(const std::string& text);

  std::shared_ptr<MainQueue> queue_;
  // Held by reference, like the stream, so both must outlive the World.
  Driver& driver_;
  std::ostream& out_;
  Options options_;

  std::shared_ptr<SimSystemLog> log_ = std::make_shared<SimSystemLog>();
  std::shared_ptr<SimHid> hid_;
  std::shared_ptr<SimStatusBar> bar_ = std::make_shared<SimStatusBar>();
  std::shared_ptr<SimLoginItemService> loginItems_ = std::make_shared<SimLoginItemService>();
  std::shared_ptr<SimUserDefaults> defaults_ = std::make_shared<SimUserDefaults>();
  std::shared_ptr<SimAppBundle> bundle_ = std::make_shared<SimAppBundle>();
  std::shared_ptr<SimFileSystem> files_ = std::make_shared<SimFileSystem>();
  std::shared_ptr<SimWorkspace> workspace_ = std::make_shared<SimWorkspace>();
  std::shared_ptr<SimRunningApps> runningApps_ = std::make_shared<SimRunningApps>();
  std::shared_ptr<SimAlerts> alerts_ = std::make_shared<SimAlerts>();
  std::shared_ptr<SimApplication> application_ = std::make_shared<SimApplication>();
  std::shared_ptr<SimAboutPanel> aboutPanel_ = std::make_shared<SimAboutPanel>();
  std::shared_ptr<SimTextWindows> textWindows_ = std::make_shared<SimTextWindows>();
  std::shared_ptr<SimWakeNotifier> wake_ = std::make_shared<SimWakeNotifier>();
  // Wraps loginItems_ to print what happens to it. The application gets the wrapper, while scripts
  // set the status on the inner service.
  std::shared_ptr<ObservedPorts::LoginItems> observedLoginItems_;

  std::vector<Dongle> dongles_;  // plugged, oldest first
  std::vector<Device> devices_;
  // Where the application bundle sits; location commands may change this and readOnly_ until
  // start() uses them.
  std::string location_ = "/Applications/Quillby.app";
  bool readOnly_ = false;
  // The companion's process while it runs, empty otherwise.
  std::optional<RunningApps::ProcessId> companion_;
  std::optional<AppProcess> process_;
  bool quit_ = false;
};

// Members initialise in declaration order, so queue_ is filled before hid_ copies it, and
// loginItems_ exists before its wrapper is made.
World::World(std::shared_ptr<MainQueue> queue, Driver& driver, std::ostream& out, Options options)
    : queue_(std::move(queue)),
      driver_(driver),
      out_(out),
      options_(options),
      hid_(std::make_shared<SimHid>(queue_)),
      observedLoginItems_(std::make_shared<ObservedPorts::LoginItems>(
          loginItems_, [this](const std::string& line) { print(line); })) {
  // These hooks are set before start(), so what the application logs or shows during launch is
  // already in the transcript.
  log_->onEntry = [this](const SimSystemLog::Entry& entry) {
    print("log " + entry.category + ": " + entry.message);
  };
  alerts_->onShow = [this](const Alert& alert) { print(ObservedPorts::describe(alert)); };
  // A quit can arrive from the application or from the status bar. Both lead to terminate(), which
  // ignores a second call.
  application_->onTerminate = [this] { terminate(); };
  bar_->onTerminate = [this] { terminate(); };
}

void World::print(const std::string& text) {
  // Silent when the transcript is off, as in the demo; display() output is written elsewhere and
  // does not depend on this.
  if (options_.transcript) out_ << Transcript::timePrefix(driver_.elapsed()) << text << '\n';
}

Error World::needsApplication() const {
  if (!process_) return "the application has not started";
  return std::nullopt;
}

Error World::execute(const ScenarioCommand& command) {
  // Checked before the switch, so even commands that need no application, such as wait or plug,
  // fail after a quit.
  if (quit_) return "the application has quit";
  Error error;
  switch (command.kind) {
    case Kind::start:
      error = start();
      break;
    case Kind::wait:
      driver_.wait(command.seconds);
      break;
    case Kind::plugDongle:
      error = plugDongle(command.text);
      break;
    case Kind::unplugDongle:
      error = unplugDongle(command.text);
      break;
    case Kind::plugDevice:
      error = plugDevice(command.number);
      break;
    case Kind::unplugDevice:
      error = unplugDevice(command.number);
      break;
    case Kind::headsetOn:
    case Kind::headsetOff:
      // One case serves both commands: on is true for headsetOn and false for headsetOff. The
      // emulatorSilent pair below works the same way.
      error = withNewestDongle(
          [on = command.kind == Kind::headsetOn](DongleEmulator& e) { e.setHeadsetOn(on); });
      break;
    case Kind::battery:
      // The cast keeps the low eight bits of the number as the battery code.
      error = withNewestDongle([code = static_cast<std::uint8_t>(command.number)](
                                   DongleEmulator& e) { e.setBatteryCode(code); });
      break;
    case Kind::emulatorSilent:
    case Kind::emulatorNormal:
      error = withNewestDongle([silent = command.kind == Kind::emulatorSilent](DongleEmulator& e) {
        e.setSilent(silent);
      });
      break;
    case Kind::hidOpen:
      // The step through 32 unsigned bits keeps a status code's bit pattern even when its top bit
      // is set; -1 becomes 0xFFFFFFFF.
      hid_->answerOpen(static_cast<HidStatus>(static_cast<std::uint32_t>(command.number)));
      break;
    case Kind::hidAccess:
      hid_->setAccess(command.flag ? HidAccess::granted : HidAccess::denied);
      break;
    case Kind::login:
      loginItems_->setStatus(command.status);
      break;
    case Kind::loginFail:
      // Goes to the wrapper, since that is the object the application calls.
      observedLoginItems_->failNext(command.text);
      break;
    case Kind::location:
      // start() copies the location into the bundle and the file system once, so a later change
      // would have no effect and is refused.
      if (process_) return "the location is set before start";
      location_ = command.text;
      readOnly_ = command.flag;
      break;
    case Kind::answer:
      // Scripts number the buttons from 1 and the alerts from 0: answer 1 becomes index 0.
      alerts_->answer(static_cast<int>(command.number) - 1, command.flag);
      break;
    case Kind::companion:
      error = companion(command.flag);
      break;
    case Kind::wake:
      // The assignment inside the condition stores the message and tests it at once, so wake()
      // runs only when there is no error. The menu, show and quit cases use the same form.
      if (!(error = needsApplication())) wake_->wake();
      break;
    case Kind::menuOpen:
      // The second test is skipped when the application has not started, which keeps the first
      // message from being replaced.
      if (!(error = needsApplication()) && !bar_->open()) error = "the menu cannot be opened";
      break;
    case Kind::menuChoose:
      if (!(error = needsApplication()) && !bar_->choose(command.text)) {
        error = "the menu has no item \"" + command.text + "\" to choose";
      }
      break;
    case Kind::show:
      // Written straight to the stream, so it appears without a time prefix and even with the
      // transcript off.
      if (!(error = needsApplication())) out_ << display();
      break;
    case Kind::quit:
      if (!(error = needsApplication())) application_->terminate();
      break;
  }
  // Work caused by the command finishes before the next one runs, so a following show sees its
  // effect. After a failure or a quit nothing more is run.
  if (!error && !quit_) driver_.settle();
  return error;
}

// Fills the simulated bundle and disk, assembles the platform and launches the application. The
// order matters: the files and bundle entries must exist before the application can look them up.
Error World::start() {
  if (process_) return "the application has already started";
  bundle_->setPath(location_);
  bundle_->setInfoString("CFBundleShortVersionString", "0.1.0");
  bundle_->setInfoString("CFBundleVersion", "1");
  // The same path goes to the file system and to the bundle's resource entry, so a lookup through
  // the bundle finds a file that exists.
  const std::filesystem::path license = location_ + "/Contents/Resources/LICENSE.txt";
  files_->addFolder(location_);
  files_->addFile(license, licenseText);
  bundle_->setResource("LICENSE", "txt", license);
  if (readOnly_) files_->setReadOnlyVolume(location_);

  const ObservedPorts::Print print = [this](const std::string& line) { this->print(line); };
  Platform platform;
  platform.mainQueue = queue_;
  platform.hid = hid_;
  // With inlineSends the transmits run on an inline queue; without it the platform carries a null
  // send queue.
  platform.sendQueue = options_.inlineSends ? makeInlineQueue() : nullptr;
  platform.log = log_;
  platform.statusBar = bar_;
  platform.install = {observedLoginItems_,
                      defaults_,
                      bundle_,
                      files_,
                      std::make_shared<ObservedPorts::Workspaces>(workspace_, print),
                      runningApps_,
                      alerts_,
                      application_};
  platform.aboutPanel = std::make_shared<ObservedPorts::About>(aboutPanel_, print);
  platform.textWindows = std::make_shared<ObservedPorts::Windows>(textWindows_, print);
  platform.wake = wake_;
  // The flag is captured by value, so the formatter does not depend on this World.
  platform.formatTime = [utc = options_.utcTimes](TimePoint when) { return timeOfDay(when, utc); };

  // process_ is set before launching because terminate() ignores calls while it is empty; a quit
  // during launch would otherwise be lost.
  process_ = makeApplication(platform);
  process_->delegate->applicationDidFinishLaunching();
  return std::nullopt;
}

void World::terminate() {
  // A second call, or one before start, does nothing.
  if (quit_ || !process_) return;
  // Printed first, so lines caused by the shutdown itself follow it in the transcript.
  print("application terminates");
  process_->delegate->applicationWillTerminate();
  quit_ = true;
}

Error World::plugDongle(const std::string& name) {
  const auto same = [&](const Dongle& d) { return d.name == name; };
  // Names must be unique among plugged dongles, because unplugDongle() finds them by name. A name
  // is free again after unplugging.
  if (std::any_of(dongles_.begin(), dongles_.end(), same)) {
    return "dongle " + name + " is already plugged";
  }
  auto emulator = std::make_shared<DongleEmulator>(queue_);
  // Set before the dongle is plugged, so the first request it receives is printed as well.
  emulator->onReceive = [this](const Bytes& report) {
    print("send " + Transcript::describeRequest(report));
  };
  auto device = hid_->plugDongle(emulator, "dongle" + name);
  // Added at the back, which makes it the newest and the target of headset and battery commands.
  dongles_.push_back({name, std::move(device), std::move(emulator)});
  return std::nullopt;
}

Error World::unplugDongle(const std::string& name) {
  const auto found = std::find_if(dongles_.begin(), dongles_.end(),
                                  [&](const Dongle& d) { return d.name == name; });
  if (found == dongles_.end()) return "no dongle " + name + " is plugged";
  // Unplugged while the entry still exists, since erasing it destroys the device pointer used
  // here. If it was the newest, the one plugged before it takes that place.
  hid_->unplug(found->device);
  dongles_.erase(found);
  return std::nullopt;
}

// The same product ID may be plugged more than once; each call adds another entry.
Error World::plugDevice(std::int64_t productID) {
  devices_.push_back({productID, hid_->plug(shokzVendor, productID, consumerPage,
                                            "device" + std::to_string(productID))});
  return std::nullopt;
}

Error World::unplugDevice(std::int64_t productID) {
  // Searches from the back, so among equal product IDs the one plugged last goes first.
  const auto found = std::find_if(devices_.rbegin(), devices_.rend(),
                                  [&](const Device& d) { return d.productID == productID; });
  if (found == devices_.rend()) return "no device " + std::to_string(productID) + " is plugged";
  hid_->unplug(found->device);
  // A reverse iterator's base() lies one element past the one it refers to, so it is advanced
  // first. With two devices and the last one found, next(found).base() is begin() + 1, the last
  // one itself.
  devices_.erase(std::next(found).base());
  return std::nullopt;
}

Error World::withNewestDongle(const std::function<void(DongleEmulator&)>& change) {
  if (dongles_.empty()) return "no dongle is plugged";
  // The back of the list is the newest; with A and then B plugged, B is changed.
  change(*dongles_.back().emulator);
  return std::nullopt;
}

Error World::companion(bool running) {
  // Asking for the state it is already in does nothing, so repeated commands launch or end one
  // process at most.
  if (running && !companion_) {
    companion_ = runningApps_->launch(std::string(KnownApps::shokzConnectBundleID));
  } else if (!running && companion_) {
    runningApps_->terminate(*companion_);
    companion_.reset();
  }
  return std::nullopt;
}

// Rebuilds the display from what the status bar holds rather than from the application's state, so
// it reports what a user would see.
std::string World::display() const {
  StatusDisplay display;
  if (const auto button = bar_->button()) {
    display.menuBarText = button->title;
    display.isLow = button->titleAttributes.systemRed;
  }
  LoginMenuState login = LoginMenuState::off;
  const auto rows = bar_->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // The first four rows are recognised by position: battery, raw, updated, notice. Reordering
    // them in the menu requires the same change here. The notice counts only while visible.
    if (i == 0) display.batteryRow = row.title;
    if (i == 1) display.rawRow = row.title;
    if (i == 2) display.updatedRow = row.title;
    if (i == 3 && !row.hidden) display.noticeRow = row.title;
    // Found by its title instead, because its position is not fixed here. Without such a row the
    // login state stays off.
    if (row.title == "Launch at login") {
      login = row.state == MenuItemState::on      ? LoginMenuState::on
              : row.state == MenuItemState::mixed ? LoginMenuState::mixed
                                                  : LoginMenuState::off;
    }
  }
  return Transcript::describeDisplay(display, login);
}

}  // namespace

// Returns 0 when the commands all succeed and 1 at the first failure, named with its script line.
int runScript(std::string_view script, std::ostream& out, std::ostream& err) {
  const auto scenario = parseScenario(script);
  // The script is parsed as a whole first, so a parse error stops it before a command has run.
  if (scenario.error) {
    err << "quillby: " << *scenario.error << '\n';
    return 1;
  }
  // Declaration order matters: the World is destroyed first, then the driver, which drops pending
  // work, then this reference to the loop.
  auto loop = std::make_shared<VirtualMainLoop>(scriptStart());
  VirtualDriver driver(*loop);
  World world(loop, driver, out, {});
  for (const auto& command : scenario.commands) {
    if (const auto error = world.execute(command)) {
      err << "quillby: line " << command.line << ": " << *error << '\n';
      return 1;
    }
  }
  return 0;
}

namespace {

// Narrated steps of the built-in story, in real time.
struct Step {
  // Seconds since the demo began, in ascending order through the story.
  double at;
  const char* narration;
  const char* command;
};

}  // namespace

int runDemo(std::ostream& out, std::ostream& err) {
  const std::vector<Step> story = {
      {0, "a Loop120 dongle is plugged in, its headset on at 80%", "plug dongle"},
      {0, "Quillby starts", "start"},
      {6, "the headset's battery drains to 60%", "battery 5"},
      {7, "the menu is opened, which asks for fresh values", "menu open"},
      {10, "the headset is switched off", "headset off"},
      {13, "the headset is switched on again", "headset on"},
      {16, "the battery drains to 20%", "battery 1"},
      {17, "Refresh now", "menu choose Refresh now"},
      {20, "Quit Quillby", "menu choose Quit Quillby"},
  };
  // Real time and the real loop here, with no transcript, local times and no inline send queue.
  auto loop = std::make_shared<RunLoop>();
  RealDriver driver(*loop);
  World world(loop, driver, out, {.transcript = false, .utcTimes = false, .inlineSends = false});

  // The display printed last; comparing with it keeps the frequent checks from printing the same
  // text again.
  std::string shown;
  const auto showChanges = [&] {
    // There is nothing to show before the start step or after the quit.
    if (!world.isRunning()) return;
    auto now = world.display();
    if (now == shown) return;
    shown = std::move(now);
    out << Transcript::timePrefix(driver.elapsed()) << "status display:\n" << shown << std::flush;
  };
  // The display is read between steps and every tenth of a second while time passes.
  loop->repeat(0.1, showChanges);

  for (const auto& step : story) {
    // A step that is already late runs at once: for a step at 7 with 7.2 seconds elapsed, wait is
    // -0.2 and is skipped.
    const double wait = step.at - driver.elapsed();
    if (wait > 0) driver.wait(wait);
    out << Transcript::timePrefix(driver.elapsed()) << "story: " << step.narration << '\n';
    // Each story line must parse to one command. The parse error is not examined, and front()
    // needs a list that is not empty.
    const auto scenario = parseScenario(step.command);
    if (const auto error = world.execute(scenario.commands.front())) {
      err << "quillby: " << *error << '\n';
      return 1;
    }
    // Prints the effect of the step right away instead of at the next timer tick.
    showChanges();
  }
  return 0;
}

}  // namespace quillby::Simulation
