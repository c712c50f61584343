/*
 * Plays scenario commands against a simulated platform and the application that runs on it.
 * Commands given before start() prepare the platform, and start() then builds the application from
 * what they left. execute() takes one command at a time, acts on the emulated dongles, the
 * simulated services or the menu, and lets the driver settle before the next one. What the
 * application does in return reaches the output stream through hooks set in the constructor and
 * through observed ports set in start(), while the show commands write their text directly. An
 * Error that holds text is the reason a command was refused; an empty one means it was carried
 * out.
 */
#include "simulator/world.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>

#include "app/known_apps.h"
#include "backends/linux/rules/linux_install_rules.h"
#include "backends/macos/rules/mac_install_rules.h"
#include "backends/windows/rules/windows_install_rules.h"
#include "clock/clock_text.h"
#include "simulator/transcript.h"
#include "version/project_version.h"

namespace quillby {
namespace {

using Kind = ScenarioCommand::Kind;

// How often a drain looks at the headset: its steps fall to the minute.
constexpr double drainTickSeconds = 60;

constexpr const char* licenseText =
    "Quillby\n\nPermission is granted to use, copy and share this software.\n";

// What starting discovery answers, from a script's status: 0 is ok, the 32 bits 0xE00002E2
// ("notPermitted" in a script) the missing privilege, any other number a failure with that code.
HidResult openResult(std::int64_t status) {
  constexpr std::uint32_t notPermitted = 0xE00002E2U;
  if (status == 0) return HidResult::ok();
  // The cast keeps the low 32 bits, so a script may give the code as 3758097122 or as its signed
  // form -536870174 and both match. A comparison in 64 bits would miss the negative one.
  if (static_cast<std::uint32_t>(status) == notPermitted) {
    return HidResult::notPermitted({}, notPermitted);
  }
  return HidResult::failed(status);
}

// Linux's rules in a home of their own; a copy already where installed copies live comes with
// the files that belong to it, as the install left them.
std::shared_ptr<InstallRules> linuxPlatformRules(SimFileSystem& files, const std::string& copy) {
  auto rules = std::make_shared<LinuxInstallRules>();
  // The home comes first, because companions() takes it as an input for the paths it returns.
  files.setHome("/home/u");
  for (const auto& companion : rules->companions(copy, files.homeDirectory())) {
    files.addFile(companion.path, companion.content);
  }
  return rules;
}

// Windows' rules in a home of their own. The copy comes with the command line beside it, as the
// download has it; one already installed comes with what the install put there.
std::shared_ptr<InstallRules> windowsPlatformRules(SimFileSystem& files, const std::string& copy) {
  // The command sits in the copy's own folder: for the default location that is
  // C:/Users/u/Downloads/Quillby. The same path goes into the file system and into the rules, so
  // the two must not drift apart.
  const std::filesystem::path command =
      std::filesystem::path(copy).parent_path() / WindowsInstallRules::command;
  files.addFile(command, "");
  auto rules = std::make_shared<WindowsInstallRules>(WindowsInstallRules::Folders{},
                                                     std::vector<std::filesystem::path>{command});
  files.setHome("C:/Users/u");
  for (const auto& companion : rules->companions(copy, files.homeDirectory())) {
    files.addFile(companion.path, companion.content);
  }
  return rules;
}

// Where a copy runs unless a scenario says: where the rules install it from.
std::string defaultLocation(const std::string& rules) {
  if (rules == "linux") return "/home/u/Downloads/quillby";
  if (rules == "windows") return "C:/Users/u/Downloads/Quillby/quillby-tray.exe";
  // Any name other than the two above ends here, the default "mac" included.
  return "/Applications/Quillby.app";
}

// The package manager's copies are its own to remove, as the Linux desktop has it.
std::optional<std::string> packageManagersCopies(const std::filesystem::path& item,
                                                 const Language& language) {
  // Nullopt means there is no objection to the item; only a system copy gets a text, already in
  // the user's language.
  if (!LinuxInstallRules::isSystemCopy(item)) return std::nullopt;
  return language.text(LinuxInstallRules::packageManagersCopy, {LinuxInstallRules::packageRemoval});
}

}  // namespace

// The initialisers build on each other: sim_ takes queue_, because the parameter has been moved
// from by then, and observedAutostart_ takes sim_.autostart. The members must stay declared in
// that order. The hooks below capture this, so the World must stay at one address, which its
// deleted copy operations ensure.
World::World(std::shared_ptr<MainQueue> queue, Driver& driver, std::ostream& out, Options options)
    : queue_(std::move(queue)),
      driver_(driver),
      out_(out),
      options_(std::move(options)),
      // The Mac's rules unless a scenario chooses Linux's before start.
      sim_(makeSimPlatform(queue_, std::make_shared<MacInstallRules>())),
      observedAutostart_(std::make_shared<ObservedPorts::StartAtLogin>(
          sim_.autostart, [this](const std::string& line) { print(line); })) {
  // The transcript is the record of a run: the backends keep nothing of their own, so a long run
  // takes no more memory than a short one.
  sim_.log->keep(0);
  sim_.log->onEntry = [this](const SimSystemLog::Entry& entry) {
    // Both conditions are tested before the line is put together, so a quiet stretch of many days
    // costs no string building. Questions, notifications and windows below do not look at quiet_
    // and still appear.
    if (printing() && !quiet_) print("log " + entry.category + ": " + entry.message);
  };
  sim_.questions->onAsk = [this](const Question& question) {
    print(ObservedPorts::describe(question));
  };
  sim_.notifications->onShow = [this](const SimNotifications::Shown& shown) {
    print(std::string("notification") +
          (shown.urgency == NotificationUrgency::critical ? " (critical)" : "") + ": " +
          shown.title + " | " + shown.body);
  };
  sim_.notifications->onWithdraw = [this] { print("notifications withdrawn"); };
  sim_.historyWindow->onShow = [this](const HistoryChart& chart) {
    // The description brings its own line breaks, so it is written straight to the stream behind a
    // single time prefix. print() would add one more line break at the end.
    if (printing()) {
      out_ << Transcript::timePrefix(driver_.elapsed())
           << (chart.runtimeView ? Transcript::describeRuntime(chart)
                                 : Transcript::describeChart(chart));
    }
  };
  // The application and the menu can each ask to end the run. Both requests go to the same method,
  // which ignores a request that comes after the run has ended.
  sim_.application->onTerminate = [this] { terminate(); };
  sim_.statusBar->onTerminate = [this] { terminate(); };
}

bool World::printing() const {
  // A stream that has failed writes nothing: the line need not be made.
  return options_.transcript && out_.good();
}

void World::print(const std::string& text) {
  if (printing()) out_ << Transcript::timePrefix(driver_.elapsed()) << text << '\n';
}

// The destructor's body runs before any member is destroyed, so the queue and the application are
// still whole when the held writes are dropped.
World::~World() {
  // Writes still held at the end never complete; they would keep their sender alive for good.
  sim_.sendQueue->discard();
}

// This tells only whether start() has happened. process_ stays set after a quit, and execute()
// refuses commands for that state before it gets here.
World::Error World::needsApplication() const {
  if (!process_) return "the application has not started";
  return std::nullopt;
}

// One case per scenario command, each a step or two.
// NOLINTNEXTLINE(readability-function-size,readability-function-cognitive-complexity)
World::Error World::execute(const ScenarioCommand& command) {
  // What the history file holds outlives the application.
  if (quit_ && command.kind != Kind::showHistory && command.kind != Kind::showHealth) {
    return "the application has quit";
  }
  Error error;
  // A case that breaks reaches the settling at the end; a case that returns skips it. A new case
  // should return early only when it has changed nothing.
  switch (command.kind) {
    case Kind::start:
      error = start();
      break;
    case Kind::wait:
      // The whole wait is checked before any time passes, so a refused wait leaves the clock where
      // it was. With half a second left, the message ends in "0.500 s are left".
      if (command.seconds > driver_.remaining()) {
        std::array<char, 64> left{};
        if (std::snprintf(left.data(), left.size(), "%.3f", driver_.remaining()) < 0) left = {};
        return "the simulated clock cannot go past its latest instant: " +
               std::string(left.data()) + " s are left";
      }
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
      error = withNewestDongle([&command](DongleEmulator& e) {
        // On at a level of its own: charged while it was off.
        if (command.flag) e.setBatteryCode(static_cast<std::uint8_t>(command.number));
        // The level is set before the headset goes on, so it is never on with the level from
        // before it was charged.
        e.setHeadsetOn(command.kind == Kind::headsetOn);
      });
      break;
    case Kind::drain:
      error = drain(command.seconds);
      break;
    case Kind::lowBatteryAt:
      // The condition first stores the result of needsApplication() in error and touches the menu
      // only if that is empty, a pattern the menu cases below share. The setting is changed
      // through the menu, as a user would: 20 becomes "Low battery at > 20%", and a percentage the
      // menu does not list makes choose() return false.
      if (!(error = needsApplication()) &&
          !sim_.statusBar->choose(
              shownTitle("Low battery at > " + std::to_string(command.number) + "%"))) {
        error = "the menu offers no \"Low battery at\" " + std::to_string(command.number) + "%";
      }
      break;
    case Kind::historyBroken:
      if (process_) return "the history is broken before start";
      sim_.history->breakFile();
      break;
    case Kind::historyDays:
      if (!sim_.historyWindow->isVisible()) return "the history window is not open";
      sim_.historyWindow->chooseDays(static_cast<int>(command.number));
      break;
    case Kind::historyRuntime:
      if (!sim_.historyWindow->isVisible()) return "the history window is not open";
      sim_.historyWindow->chooseRuntime();
      break;
    case Kind::transcript:
      quiet_ = !command.flag;
      break;
    case Kind::historyFull:
      sim_.history->failWrites("database or disk is full");
      break;
    case Kind::historyOk:
      sim_.history->failWrites(std::nullopt);
      break;
    case Kind::historyElsewhere:
    case Kind::historyElsewhereEnds:
      sim_.history->setWrittenElsewhere(command.kind == Kind::historyElsewhere);
      break;
    case Kind::connectionAnswerDelay:
      error = withNewestDongle(
          [seconds = command.seconds](DongleEmulator& e) { e.setConnectionAnswerDelay(seconds); });
      break;
    case Kind::showHistory:
      // The show commands write to the stream without print(), so they answer even when the
      // transcript is off or quiet, and their lines carry no time prefix.
      out_ << Transcript::describeHistory(sim_.history->entries());
      break;
    case Kind::showHealth:
      // The report is worked out afresh from the stored entries and the queue's current time. It
      // needs nothing from the application, which is why it can be asked for before start and
      // after quit.
      out_ << Transcript::describeHealth(
          HealthReport::measure(sim_.history->entries(), queue_->now(), {}),
          Language(options_.catalog));
      break;
    case Kind::showMenu:
      if (!(error = needsApplication())) out_ << Transcript::describeMenu(sim_.statusBar->rows());
      break;
    case Kind::battery:
      error = withNewestDongle([code = static_cast<std::uint8_t>(command.number)](
                                   DongleEmulator& e) { e.setBatteryCode(code); });
      break;
    case Kind::emulatorSilent:
    case Kind::emulatorNormal:
      error = withNewestDongle([silent = command.kind == Kind::emulatorSilent](DongleEmulator& e) {
        e.setSilent(silent);
      });
      break;
    case Kind::writesHold:
    case Kind::writesRelease:
      error = holdWrites(command.kind == Kind::writesHold);
      break;
    case Kind::writesFail:
    case Kind::writesOk: {
      const auto answer =
          command.kind == Kind::writesOk ? HidResult::ok() : HidResult::failed(command.number);
      // The answer belongs to the device and not to its emulator, so withNewestDongle() does not
      // fit and the check for an empty list is made here. Other plugged dongles keep the answer
      // they had.
      if (dongles_.empty()) {
        error = "no dongle is plugged";
      } else {
        dongles_.back().device->answerReports(answer);
      }
      break;
    }
    case Kind::hidOpen:
      sim_.hid->answerOpen(openResult(command.number));
      break;
    case Kind::hidAccess:
      sim_.hid->setAccess(command.flag);
      break;
    case Kind::login:
      sim_.autostart->setState(command.autostart);
      break;
    case Kind::loginFail:
      observedAutostart_->failNext(command.text);
      break;
    case Kind::location:
      if (process_) return "the location is set before start";
      // The location, the read-only flag and the rules are only stored here. start() reads them
      // once, so a later change would have no effect and is refused.
      location_ = command.text;
      readOnly_ = command.flag;
      break;
    case Kind::rules:
      if (process_) return "the rules are set before start";
      rules_ = command.text;
      break;
    case Kind::startupSwitch:
      startupSwitch(command.flag);
      break;
    case Kind::answer:
      // Scripts count the buttons from 1 and the simulated questions from 0: answer 2 becomes
      // index 1.
      sim_.questions->answer(static_cast<std::size_t>(command.number - 1), command.flag);
      break;
    case Kind::companion:
      error = companion(command.flag);
      break;
    case Kind::wake:
      if (!(error = needsApplication())) sim_.wake->wake();
      break;
    case Kind::menuOpen:
      if (!(error = needsApplication()) && !sim_.statusBar->open()) {
        error = "the menu cannot be opened";
      }
      break;
    case Kind::menuChoose:
      if (!(error = needsApplication()) && !sim_.statusBar->choose(shownTitle(command.text))) {
        // The message quotes the title as the script wrote it, not the translated one that was
        // looked up.
        error = "the menu has no item \"" + command.text + "\" to choose";
      }
      break;
    case Kind::show:
      if (!(error = needsApplication())) out_ << display();
      break;
    case Kind::quit:
      if (!(error = needsApplication())) sim_.application->terminate();
      break;
  }
  // Settling follows a command that worked, also before start. The check of quit_ comes after the
  // switch, so a command that ended the application, by quit or through the menu, is not followed
  // by settling either.
  if (!error && !quit_) driver_.settle();
  return error;
}

// Fills the identity and the files first, then assembles the platform, and makes the application
// last, so that it finds everything in place when it launches.
World::Error World::start() {
  if (process_) return "the application has already started";
  const std::string location = location_.value_or(defaultLocation(rules_));
  sim_.identity->setPath(location);
  sim_.identity->setVersion(std::string(projectVersion));
  sim_.identity->setBuild("1");
  sim_.identity->setLicenseText(licenseText);
  sim_.files->addFolder(location);
  if (readOnly_) sim_.files->setReadOnlyVolume(location);

  const ObservedPorts::Print print = [this](const std::string& line) { this->print(line); };
  // This is a copy. The replacements below go to the application alone, while the scenario
  // commands keep working on the plain simulated backends in sim_.
  Platform platform = sim_.ports;
  ObservedPorts::Refusal refusal;
  if (rules_ == "windows") {
    // This replaces the Mac's rules that the constructor put in. They stay for any other name, so
    // "mac" needs no branch.
    platform.installRules = windowsPlatformRules(*sim_.files, location);
    observedAutostart_->setSettingsName("Startup apps");
  }
  if (rules_ == "linux") {
    platform.installRules = linuxPlatformRules(*sim_.files, location);
    // The language is captured by value because the refusal lives on in the workspace port after
    // start() has returned. Under the other rules the function stays empty.
    refusal = [language = Language(options_.catalog)](const std::filesystem::path& item) {
      return packageManagersCopies(item, language);
    };
  }
  if (!options_.inlineSends) platform.sendQueue = nullptr;
  // The application gets the same object that loginFail calls failNext() on, so a failure can be
  // arranged before start as well as after it.
  platform.autostart = observedAutostart_;
  platform.workspace =
      std::make_shared<ObservedPorts::Workspaces>(sim_.workspace, print, std::move(refusal));
  platform.files = std::make_shared<ObservedPorts::Files>(sim_.files, print);
  platform.aboutPanel = std::make_shared<ObservedPorts::About>(sim_.aboutPanel, print);
  platform.textWindows = std::make_shared<ObservedPorts::Windows>(sim_.textWindows, print);
  // The time format and the offset are switched together, so both speak of the same zone.
  if (!options_.utcTimes) {
    platform.formatTime = ClockText::localTimeOfDay;
    platform.utcOffset = ClockText::localUtcOffset;
  }
  platform.catalog = options_.catalog;

  // process_ is set before the launch call. If the application asks to terminate while it
  // launches, terminate() then finds it and does not return early.
  process_ = makeApplication(platform);
  process_->delegate->applicationDidFinishLaunching();
  return std::nullopt;
}

// The user's switch in Windows' Startup apps: off, an entry that is there does not run, and one
// added later does not either, until the user turns it on again.
void World::startupSwitch(bool on) {
  sim_.autostart->enableNeedsApproval(!on);
  // An entry that is already there has to follow the switch too. Off turns on into
  // waitingForApproval, and on turns waitingForApproval back into on. With no entry the state
  // stays as it is, because the switch itself never adds one.
  const auto state = sim_.autostart->state();
  if (on && state == AutostartState::waitingForApproval) {
    sim_.autostart->setState(AutostartState::on);
  } else if (!on && state == AutostartState::on) {
    sim_.autostart->setState(AutostartState::waitingForApproval);
  }
}

void World::terminate() {
  // The guard makes a request that comes after the end, or before start, do nothing. The line is
  // printed first so that whatever the application prints while it shuts down follows it. process_
  // is kept and not reset, because the request can come from inside the application's own calls.
  if (quit_ || !process_) return;
  print("application terminates");
  process_->delegate->applicationWillTerminate();
  quit_ = true;
}

World::Error World::plugDongle(const std::string& name) {
  const auto same = [&](const Dongle& d) { return d.name == name; };
  // Names must be unique among the plugged dongles, since unplugDongle() finds them by name. A
  // name is free again once its dongle is unplugged.
  if (std::any_of(dongles_.begin(), dongles_.end(), same)) {
    return "dongle " + name + " is already plugged";
  }
  auto emulator = std::make_shared<DongleEmulator>(
      [queue = queue_](double seconds, std::function<void()> work) {
        queue->postAfter(seconds, std::move(work));
      });
  emulator->keepReceived(0);
  emulator->onReceive = [this](std::span<const std::uint8_t> report) {
    if (printing() && !quiet_) print("send " + Transcript::describeRequest(report));
  };
  auto device = sim_.hid->plugDongle(emulator, "dongle" + name);
  device->keepReports(0);
  // The end of the list is the newest dongle, the one the headset, battery and write commands act
  // on. With A and then B plugged they act on B, and once B is unplugged they act on A again.
  dongles_.push_back({name, std::move(device), std::move(emulator)});
  return std::nullopt;
}

World::Error World::unplugDongle(const std::string& name) {
  const auto found = std::find_if(dongles_.begin(), dongles_.end(),
                                  [&](const Dongle& d) { return d.name == name; });
  if (found == dongles_.end()) return "no dongle " + name + " is plugged";
  // The device is taken out of the simulated system while the entry still holds it; erasing the
  // entry makes the iterator invalid.
  sim_.hid->unplug(found->device);
  dongles_.erase(found);
  return std::nullopt;
}

World::Error World::plugDevice(std::int64_t productID) {
  // The vendor and usage page are the protocol's own, so the product ID is what a script varies.
  // Unlike dongles, several devices with the same ID may be plugged.
  auto device = sim_.hid->plug(Proto::vendorID, productID, Proto::usagePage,
                               "device" + std::to_string(productID));
  device->keepReports(0);
  devices_.push_back({productID, std::move(device)});
  return std::nullopt;
}

World::Error World::unplugDevice(std::int64_t productID) {
  // The search runs from the back, so among equal IDs the one plugged last goes first: with 5, 7,
  // 5 the third entry is removed.
  const auto found = std::find_if(devices_.rbegin(), devices_.rend(),
                                  [&](const Device& d) { return d.productID == productID; });
  if (found == devices_.rend()) return "no device " + std::to_string(productID) + " is plugged";
  sim_.hid->unplug(found->device);
  // erase() needs a forward iterator, and base() of a reverse one points one past its element. For
  // a device at index 2, found.base() is index 3 and std::next(found).base() is index 2.
  devices_.erase(std::next(found).base());
  return std::nullopt;
}

// The change is called before this returns, so a caller's lambda may capture its command by
// reference.
World::Error World::withNewestDongle(const std::function<void(DongleEmulator&)>& change) {
  if (dongles_.empty()) return "no dongle is plugged";
  change(*dongles_.back().emulator);
  return std::nullopt;
}

World::Error World::holdWrites(bool hold) {
  if (dongles_.empty()) return "no dongle is plugged";
  // Without inline sends start() takes the queue away from the application's platform, so holding
  // it would hold none of the application's writes.
  if (!options_.inlineSends) return "writes are held only in virtual time";
  // The application writes to the newest dongle only, so holding the one queue its transmits run
  // on holds that dongle's writes.
  if (hold) {
    sim_.sendQueue->hold();
  } else {
    sim_.sendQueue->release();
  }
  return std::nullopt;
}

World::Error World::drain(double seconds) {
  if (dongles_.empty()) return "no dongle is plugged";
  drainSeconds_ = seconds;
  drainedSeconds_ = 0;
  // A tick already posted is not withdrawn. It carries the generation it was started in, and
  // drainTick() drops it once a newer drain has raised the number. A drain of 0 seconds posts
  // nothing and so just stops the one before it.
  const int generation = ++drainGeneration_;
  if (seconds > 0) {
    queue_->postAfter(drainTickSeconds, [this, generation] { drainTick(generation); });
  }
  return std::nullopt;
}

void World::drainTick(int generation) {
  // A tick that finds no dongle does not post the next one, so the drain is over and does not
  // resume when a dongle is plugged later. Otherwise the newest dongle is looked up anew, and the
  // drain moves to one plugged meanwhile.
  if (generation != drainGeneration_ || dongles_.empty()) return;
  auto& emulator = *dongles_.back().emulator;
  // The headset's state at the tick stands for the whole minute. While it is off the ticks go on
  // without counting, so the drain resumes by itself.
  if (emulator.headsetOn()) drainedSeconds_ += drainTickSeconds;
  if (drainedSeconds_ >= drainSeconds_) {
    // The remainder is carried over, which keeps the average right when the time is no multiple of
    // a minute. With 150 seconds the level falls at 180, leaving 30, and next at 300, leaving 0. A
    // tick takes off one level at most.
    drainedSeconds_ -= drainSeconds_;
    const auto code = emulator.batteryCode();
    // Codes 1 to 9 go down by one, so 9 becomes 8 and 1 becomes 0. Code 0 and codes above 9 stay
    // as they are.
    if (code > 0 && code <= 9) emulator.setBatteryCode(static_cast<std::uint8_t>(code - 1));
  }
  queue_->postAfter(drainTickSeconds, [this, generation] { drainTick(generation); });
}

World::Error World::companion(bool running) {
  // Asking for the state that already holds does nothing, so a second launch cannot overwrite the
  // ID needed to end the first.
  if (running && !companion_) {
    companion_ = sim_.runningApps->launch(std::string(KnownApps::shokzConnectIdentifier));
  } else if (!running && companion_) {
    sim_.runningApps->terminate(*companion_);
    companion_.reset();
  }
  return std::nullopt;
}

// Cuts the title at each " > " and translates the parts one by one, since the language knows
// single titles and not whole paths. "Low battery at > 20%" gives a text to look up and the number
// 20 to write as a percentage.
std::string World::shownTitle(const std::string& title) const {
  const Language language(options_.catalog);
  std::string shown;
  std::string_view rest = title;
  while (true) {
    const auto end = rest.find(" > ");
    const std::string part(rest.substr(0, end));
    // The threshold's choices are percentages, written as the language writes them.
    int percent = 0;
    // For an empty part size() - 1 wraps round to the largest value and substr() cuts it to the
    // nothing that is there. digits is then empty, and the test below stops before it calls
    // back().
    const auto digits = std::string_view(part).substr(0, part.size() - 1);
    const auto [last, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), percent);
    // std::from_chars stops at the first character that is not a digit, so the end it reached must
    // be the end of the digits. "2x%" fails that test and is looked up as a text.
    const bool isPercent = !digits.empty() && part.back() == '%' && error == std::errc{} &&
                           last == digits.data() + digits.size();
    shown += isPercent ? language.percent(percent) : language.text(part);
    if (end == std::string_view::npos) break;
    shown += " > ";
    rest.remove_prefix(end + 3);
  }
  return shown;
}

// Reads the display back from the simulated menu and status item rather than from the application,
// so it gives what a user would see.
std::string World::display() const {
  StatusDisplay display;
  if (const auto face = sim_.statusBar->face()) {
    display.menuBarText = face->title;
    display.isLow = face->isLow;
  }
  MenuItemState login = MenuItemState::off;
  // The rows carry translated titles, so the row has to be looked for by its translation.
  const std::string loginTitle = Language(options_.catalog).text("Launch at login");
  const auto rows = sim_.statusBar->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // Rows are known by position, in the order the StatusMenu constructor adds them: battery, time
    // left, raw, updated, notice. A row added or moved there must be followed here. The two that
    // can be hidden stay unset while they are, as apply() hides them when they have no value.
    if (i == 0) display.batteryRow = row.title;
    if (i == 1 && !row.hidden) display.timeLeftRow = row.title;
    if (i == 2) display.rawRow = row.title;
    if (i == 3) display.updatedRow = row.title;
    if (i == 4 && !row.hidden) display.noticeRow = row.title;
    if (row.title == loginTitle) login = row.state;
  }
  return Transcript::describeDisplay(display, login);
}

}  // namespace quillby
