// quillby: the battery of the headset behind the Loop120 dongle, for scripts and status bars, the
// application on its simulated platform, and the way into the desktop application (a program of
// its own, so that the commands load no desktop library).
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/doctor_report.h"
#include "app/health_report.h"
#include "app/history_report.h"
#include "app/loop_work.h"
#include "app/status_command.h"
#include "app/watch_command.h"
#include "clock/clock_text.h"
#include "ports/host_platform.h"
#include "simulator/simulation.h"
#include "text/language.h"
#include "version/project_version.h"

namespace {

using namespace quillby;

// TRANSLATORS: the commands and options stay as they are; the placeholders in capitals (COMMAND,
// OPTIONS, SECONDS, FILE) are translated. The descriptions start in the same column.
constexpr const char* usage =
    N_("usage: quillby [COMMAND [OPTIONS]]\n"
       "  (no command)             the application: the headset's battery in the system tray\n"
       "  status [--json] [--timeout SECONDS]\n"
       "                           the headset's battery once, then exit (default timeout 5 s);\n"
       "                           exit status 0 read, 1 no dongle, 3 no percentage, 4 no access\n"
       "  watch [--json]           a line each time the battery display changes, until Ctrl-C\n"
       "  history [--days N] [--json | --csv]\n"
       "                           the battery history of the last N days (default 7)\n"
       "  history --health [--json]\n"
       "                           how long a full charge lasted, month by month\n"
       "  udev-rule                print the udev rule that gives you access to the dongle\n"
       "  doctor [--json]          check what reading the battery and the tray need, and say how\n"
       "                           to fix what is missing; exit status 0 ready, 1 not\n"
       "  simulate [--script FILE] the application on a simulated dongle: the built-in story in\n"
       "                           real time, or a scenario in virtual time (FILE may be -)\n"
       "  --help, --version\n");

// Gives back 2 so that a caller can return the call itself as its exit status. The problem arrives
// already translated, as only the program's name is put before it, and all of it goes to standard
// error, which leaves standard output to the reports.
int usageError(const Language& language, std::string_view problem) {
  std::cerr << "quillby: " << problem << "\n" << language.text(usage);
  return 2;
}

// None means failure, with the reason in error. An empty script is a present but empty string, so
// callers test the optional and not the text.
std::optional<std::string> readScript(const std::string& name, std::string& error) {
  // Reads standard input up to its end. A file that really has this name must be given with a
  // path, such as ./-.
  if (name == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    error = std::generic_category().message(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file inserts nothing, which sets the fail bit on text and not on file, so it comes
  // back as an empty string rather than as an error.
  text << file.rdbuf();
  if (file.bad()) {
    error = std::generic_category().message(errno);
    return std::nullopt;
  }
  return text.str();
}

// args[0] is the command's own name, so one element means no arguments and three mean --script
// with its value. A lone --script makes two and ends as a usage error.
int simulate(const Language& language, const std::vector<std::string_view>& args) {
  if (args.size() == 1) return Simulation::runDemo(std::cout, std::cerr, language.catalog());
  if (args.size() == 3 && args[1] == "--script") {
    const std::string name(args[2]);
    std::string error;
    const auto script = readScript(name, error);
    if (!script) {
      std::cerr << "quillby: " << language.text("cannot read %s: %s", {name, error}) << '\n';
      return 1;
    }
    return Simulation::runScript(*script, std::cout, std::cerr, language.catalog());
  }
  return usageError(language, language.text("simulate takes no arguments, or --script FILE"));
}

// The whole text must be one number: "2.5" gives 2.5 in any locale, while "5s" stops before its
// end and is refused, as are an empty text and a leading space or plus sign.
std::optional<double> seconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan". A NaN would pass both range comparisons, since each
  // is false for it, so isfinite has to turn it away. Both bounds, 0 and 86400, are allowed.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0 || value > 24 * 3600) {
    return std::nullopt;
  }
  return value;
}

// Builds the platform, lets make create the command on it, runs the loop until it quits and closes
// the platform. Command needs onFinished, start and terminate. Callers name it explicitly because
// it cannot be deduced from a lambda.
template <class Command>
int runOnHost(int& argc, char** argv, const Language& language,
              const std::function<Command(BatterySession::Ports, const DevicePlatform&)>& make) {
  auto host = makeHostDevicePlatform(argc, argv, language.catalog());
  int status = 0;
  {
    // Lives in a block of its own so that it is destroyed before closeHost takes the host whose
    // ports it was made from.
    Command command = make(host.ports, host);
    // The command quits the loop once finished; a second request to end is its own to ignore.
    command.onFinished = [loop = host.loop](int finished) { loop->quit(finished); };
    // Started only now that onFinished is set, so even a command that finishes within start can
    // reach the loop. Both handlers hold a reference to command, which outlives the call.
    status = runLoop(*host.loop, {.start = [&command] { command.start(); },
                                  .terminate = [&command] { command.terminate(); }});
  }
  return closeHost(std::move(host), status);
}

int status(int& argc, char** argv, const Language& language,
           const std::vector<std::string_view>& args) {
  StatusCommand::Options options;
  // Starts at 1 to pass over the command's name. All arguments are checked before runOnHost, so a
  // usage error never sets up the device platform.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--json") {
      options.json = true;
    } else if (args[i] == "--timeout" && i + 1 < args.size()) {
      // Steps over the value as well, so the loop does not take it for an option. A --timeout in
      // last place has no value and falls to the else branch; of several, the last one counts.
      const auto timeout = seconds(args[++i]);
      if (!timeout) {
        return usageError(language,
                          language.text("--timeout takes a number of seconds from 0 to 86400"));
      }
      options.timeout = *timeout;
    } else {
      return usageError(language, language.text("status does not take %s", {args[i]}));
    }
  }
  return runOnHost<StatusCommand>(argc, argv, language,
                                  [&](const BatterySession::Ports& ports, const DevicePlatform&) {
                                    return StatusCommand(ports, options, std::cout, std::cerr);
                                  });
}

int watch(int& argc, char** argv, const Language& language,
          const std::vector<std::string_view>& args) {
  bool json = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--json") {
      return usageError(language, language.text("watch does not take %s", {args[i]}));
    }
    json = true;
  }
  // The lines go to the host's own output, where status writes to std::cout and std::cerr.
  return runOnHost<WatchCommand>(
      argc, argv, language, [&](const BatterySession::Ports& ports, const DevicePlatform& host) {
        return WatchCommand(ports, json, host.output);
      });
}

// While the arguments are read, text also stands for no format chosen yet.
enum class HistoryFormat { text, json, csv };

struct HistoryOptions {
  int days = 7;
  HistoryFormat format = HistoryFormat::text;
  // The runtime of a full charge a month, over the whole year kept, rather than the entries.
  bool health = false;
  // Tells an explicit --days 7 from the default 7, since only the explicit one conflicts with
  // --health.
  bool daysGiven = false;
};

// Reads history's arguments into options; a usage error's exit status when they are wrong.
std::optional<int> readHistoryOptions(const Language& language,
                                      const std::vector<std::string_view>& args,
                                      HistoryOptions& options) {
  using Format = HistoryFormat;
  auto& format = options.format;
  auto& days = options.days;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A repeated --health fails this test and ends in the else branch as an argument not taken.
    // The format options work the same way: after --json, both --csv and a second --json are
    // refused.
    if (args[i] == "--health" && !options.health) {
      options.health = true;
    } else if (args[i] == "--json" && format == Format::text) {
      format = Format::json;
    } else if (args[i] == "--csv" && format == Format::text) {
      format = Format::csv;
    } else if (args[i] == "--days" && i + 1 < args.size()) {
      const auto text = args[++i];
      // Writes straight into options, so "7d" leaves 7 there before the end check refuses it. The
      // caller must not use options once a status is returned.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
      if (error != std::errc{} || end != text.data() + text.size() || days < 1 || days > 366) {
        return usageError(language,
                          language.text("--days takes a whole number of days from 1 to 366"));
      }
      options.daysGiven = true;
    } else {
      return usageError(
          language,
          language.text("history does not take %s (one of --json and --csv at most)", {args[i]}));
    }
  }
  // Checked after the loop so that the order does not matter: --health --days 3 and --days 3
  // --health are both refused.
  if (options.health && (options.daysGiven || format == Format::csv)) {
    return usageError(language, language.text("history --health takes no option but --json"));
  }
  return std::nullopt;
}

// `history --health`: the year kept, measured to now in the user's time.
void printHealth(const Language& language, const HistoryRead& read, bool json) {
  // Taken once, so that the measurement and the offset from UTC refer to the same moment.
  const auto now = std::chrono::system_clock::now();
  const auto headsets = HealthReport::measure(read.entries, now, ClockText::localUtcOffset(now));
  std::cout << (json ? HealthReport::json(headsets, language)
                     : HealthReport::text(headsets, language));
}

int history(const Language& language, const std::vector<std::string_view>& args) {
  HistoryOptions options;
  // A present status means that the problem has already been printed, and it is passed on as the
  // exit status.
  if (const auto status = readHistoryOptions(language, args, options)) return *status;
  const auto days = options.days;
  const auto store = makeHostHistoryStore(nullptr);
  if (!store) {
    std::cerr << "quillby: " << language.text("this system keeps no battery history") << '\n';
    return 1;
  }
  const auto opening = store->open(HistoryAccess::read);
  // Counts back in blocks of 24 hours, not calendar days: --days 1 asked at 15:00 leaves out what
  // was recorded yesterday morning. With --health the span is 366 days whatever days holds.
  const auto read = store->read(std::chrono::system_clock::now() -
                                std::chrono::hours(24) * (options.health ? 366 : days));
  // The opening's problem is looked at only after the read, whose own error is preferred when both
  // are present. Either one ends the command before a report is printed.
  if (const auto problem = read.error ? read.error : opening.problem) {
    std::cerr << "quillby: " << language.text("cannot read the battery history: %s", {*problem})
              << '\n';
    return 1;
  }
  if (options.health) {
    printHealth(language, read, options.format == HistoryFormat::json);
    return 0;
  }
  // Only the entry reports use this order; the health report above is given the entries as they
  // were read.
  const auto entries = HistoryReport::byTime(read.entries);
  switch (options.format) {
    case HistoryFormat::json:
      std::cout << HistoryReport::json(entries);
      break;
    case HistoryFormat::csv:
      std::cout << HistoryReport::csv(entries);
      break;
    // The one format that takes the language and a local time conversion; the other two get the
    // entries alone.
    case HistoryFormat::text:
      std::cout << HistoryReport::text(entries, language, ClockText::localDateTime);
      break;
  }
  return 0;
}

// Only the rule itself goes to standard output, so it can be redirected into a file. Having no
// rule to print is reported on standard error with exit status 1.
int udevRule(const Language& language, const std::vector<std::string_view>& args) {
  if (args.size() != 1) return usageError(language, language.text("udev-rule takes no arguments"));
  const auto rule = hostDeviceAccessSetup();
  if (!rule) {
    std::cerr << "quillby: " << language.text("this system needs no rule to reach the dongle")
              << '\n';
    return 1;
  }
  std::cout << *rule;
  return 0;
}

int doctor(const Language& language, const std::vector<std::string_view>& args) {
  bool json = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--json") {
      return usageError(language, language.text("doctor does not take %s", {args[i]}));
    }
    json = true;
  }
  const auto checks = checkHost(language.catalog());
  // The line break is added here for JSON only; the text report is printed as it comes.
  std::cout << (json ? DoctorReport::json(checks) + "\n" : DoctorReport::text(checks, language));
  // Taken from the checks and not from the printed report, so --json does not change the exit
  // status.
  return DoctorReport::exitStatus(checks);
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program's name, so args[0] is the command. The views point into argv's strings
  // and copy nothing.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Made before any argument is looked at, so that usage errors can be translated too.
  const Language language(makeHostCatalog());
  // Must come before args[0] is read, which does not exist without arguments.
  if (args.empty()) return startHostApplication(argv, language.catalog());
  const auto command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << language.text(usage);
    return 0;
  }
  if (command == "--version") {
    std::cout << "quillby " << projectVersion << '\n';
    return 0;
  }
  if (command == "simulate") return simulate(language, args);
  // Only status and watch are handed argc and argv, because runOnHost needs them to make the
  // device platform.
  if (command == "status") return status(argc, argv, language, args);
  if (command == "watch") return watch(argc, argv, language, args);
  if (command == "history") return history(language, args);
  if (command == "udev-rule") return udevRule(language, args);
  if (command == "doctor") return doctor(language, args);
  return usageError(language, language.text("unknown command %s", {command}));
}
