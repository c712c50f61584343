/*
 * Finds other running copies of this program by scanning a process directory, and asks chosen ones
 * to quit. The search takes the numbered entries and keeps those whose user, arguments, program
 * file and home all match this copy's. A process that ends or cannot be read midway gives an empty
 * answer, which counts as no match. Ids found are remembered in named_, so a search has to come
 * before terminate can act on them.
 */
#include "backends/linux/linux_running_apps.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <optional>
#include <system_error>
#include <utility>

#include "backends/linux/file_contents.h"
#include "backends/linux/linux_app_identity.h"
#include "text/text_lines.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

std::optional<RunningApps::ProcessId> processId(const std::string& name) {
  RunningApps::ProcessId id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  // The whole name must be a number: "1234" passes, while "self" and "12a" fail. Zero and
  // negatives are refused because kill() would take them as process groups.
  if (error != std::errc{} || end != name.data() + name.size() || id <= 0) return std::nullopt;
  return id;
}

// The real user id from the process's status.
std::optional<uid_t> realUser(const fs::path& process) {
  const auto status = fileContents(process / "status");
  if (!status) return std::nullopt;
  for (std::string_view line : linesOf(*status)) {
    if (!line.starts_with("Uid:")) continue;
    const auto digits = line.find_first_not_of(" \t", 4);
    if (digits == std::string_view::npos) return std::nullopt;
    line.remove_prefix(digits);
    uid_t uid = 0;
    // The line reads like "Uid:\t1000\t1000\t...", real id first. Parsing stops at the tab after
    // it, so reaching the line's end is not required.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), uid);
    if (error != std::errc{}) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

// The program's file name; the kernel marks a file replaced or removed since with " (deleted)".
std::string programName(const fs::path& process) {
  std::error_code error;
  const fs::path program = fs::read_symlink(process / "exe", error);
  if (error) return {};
  std::string name = program.filename().string();
  constexpr std::string_view deleted = " (deleted)";
  // "quillby (deleted)" becomes "quillby", so a copy still running after its file was replaced is
  // found.
  if (name.ends_with(deleted)) name.resize(name.size() - deleted.size());
  return name;
}

// "/home/u/" and "/home/u" are one home.
std::string comparable(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  // Normalizing keeps a trailing slash, which leaves the file name empty. "/" has no relative part
  // and stays as it is.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.string();
}

// The process's HOME, as it was started.
std::optional<std::string> homeOf(const fs::path& process) {
  const auto environment = fileContents(process / "environ");
  if (!environment) return std::nullopt;
  constexpr std::string_view key = "HOME=";
  for (std::size_t start = 0; start < environment->size();) {
    // A last entry without its zero runs to the end of the data.
    const std::size_t end = std::min(environment->find('\0', start), environment->size());
    const std::string_view entry(environment->data() + start, end - start);
    if (entry.starts_with(key)) return std::string(entry.substr(key.size()));
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

LinuxRunningApps::LinuxRunningApps(fs::path procRoot, std::string programName, const fs::path& home)
    : procRoot_(std::move(procRoot)),
      programName_(std::move(programName)),
      home_(comparable(home)) {}

bool LinuxRunningApps::isOurApplication(const fs::path& process) const {
  // An unreadable status gives nullopt, which differs from every uid.
  if (realUser(process) != ::getuid()) return false;
  // The program alone: argv[0] and its terminating zero, nothing after.
  const auto arguments = fileContents(process / "cmdline");
  // "quillby\0" has its first zero at 7, the last of 8 bytes, and passes; "quillby\0watch\0" has
  // it at 7 of 14 and fails.
  if (!arguments || arguments->empty() || arguments->find('\0') != arguments->size() - 1) {
    return false;
  }
  if (programName(process) != programName_) return false;
  // Another home is another user as far as this one's copies go (and keeps tests to themselves).
  const auto home = homeOf(process);
  return home && comparable(*home) == home_;
}

std::vector<RunningApps::ProcessId> LinuxRunningApps::withIdentifier(
    std::string_view identifier) const {
  std::vector<ProcessId> found;
  if (identifier != LinuxAppIdentity::applicationIdentifier ||
      !programName_.starts_with("quillby")) {
    return found;
  }
  std::error_code error;
  // An error while listing ends the loop and keeps what was found so far.
  for (fs::directory_iterator entry(procRoot_, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto id = processId(entry->path().filename().string());
    if (id && isOurApplication(entry->path())) found.push_back(*id);
  }
  // This process can be among them; terminate() skips it.
  named_.insert(found.begin(), found.end());
  return found;
}

RunningApps::ProcessId LinuxRunningApps::current() const {
  return ::getpid();
}

void LinuxRunningApps::terminate(ProcessId application) {
  if (!named_.contains(application) || application == current()) return;
  ::kill(application, SIGTERM);
}

}  // namespace quillby
