/*
 * Finds the other files of a copy of the program from the path of one of its two executables.
 * Candidate folders are worked out from the path's text alone; the disk is then asked which of
 * them hold something, and the first hit wins. Nothing is cached, and file system errors count as
 * "not there" instead of being thrown.
 */
#include "backends/linux/rules/program_files.h"

#include <algorithm>
#include <system_error>

namespace quillby::ProgramFiles {
namespace {

namespace fs = std::filesystem;

// A file with an execute bit: plain C++, so that the rules build wherever the simulator does.
bool isExecutableFile(const fs::path& path) {
  std::error_code error;
  const auto status = fs::status(path, error);
  constexpr auto executable =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // Follows symbolic links, and one execute bit of the three is enough, even if it is not the
  // caller's.
  return !error && fs::is_regular_file(status) &&
         (status.permissions() & executable) != fs::perms::none;
}

}  // namespace

// /usr/bin/quillby gives /usr/bin/quillby-tray, then /usr/libexec/quillby/quillby-tray.
std::vector<fs::path> trayCandidates(const fs::path& commandPath) {
  const fs::path folder = commandPath.parent_path();
  std::vector<fs::path> candidates{folder / trayApplication};
  if (folder.filename() == "bin") {
    candidates.push_back(folder.parent_path() / "libexec" / "quillby" / trayApplication);
  }
  return candidates;
}

std::optional<fs::path> findTray(const fs::path& commandPath) {
  for (const auto& candidate : trayCandidates(commandPath)) {
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> findCommand(const fs::path& trayPath) {
  const fs::path folder = trayPath.parent_path();
  std::vector<fs::path> candidates{folder / command};
  // The inverse of trayCandidates' second place, so the two must change together.
  if (folder.filename() == "quillby" && folder.parent_path().filename() == "libexec") {
    candidates.push_back(folder.parent_path().parent_path() / "bin" / command);
  }
  for (const auto& candidate : candidates) {
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<fs::path> catalogueFolders(const fs::path& programPath) {
  const fs::path folder = programPath.parent_path();
  std::vector<fs::path> folders{folder / "locale"};
  if (folder.filename() == "bin") folders.push_back(folder.parent_path() / "share" / "locale");
  if (folder.filename() == "quillby" && folder.parent_path().filename() == "libexec") {
    folders.push_back(folder.parent_path().parent_path() / "share" / "locale");
  }
  return folders;
}

std::vector<fs::path> catalogues(const fs::path& programPath) {
  for (const auto& folder : catalogueFolders(programPath)) {
    std::vector<fs::path> found;
    std::error_code error;
    // A folder that cannot be opened sets error, so the loop never starts and the next folder is
    // tried.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path catalogue = it->path() / "LC_MESSAGES" / "quillby.mo";
      // Kept apart from error: a language without a catalogue must not end the loop.
      std::error_code missing;
      if (fs::is_regular_file(catalogue, missing)) found.push_back(catalogue);
    }
    if (!found.empty()) {
      // Directory iteration has no specified order.
      std::sort(found.begin(), found.end());
      return found;
    }
  }
  return {};
}

}  // namespace quillby::ProgramFiles
