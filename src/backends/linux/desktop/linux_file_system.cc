#include "backends/linux/desktop/linux_file_system.h"

#include <sys/statvfs.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <system_error>
#include <utility>

#include "backends/linux/file_contents.h"
#include "backends/linux/rules/linux_install_rules.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// The folder resolved through its symbolic links, the last name kept as it is: a link in the
// home that points elsewhere does not carry a change outside, and a link itself may be trashed.
fs::path resolvedFolder(const fs::path& path) {
  std::error_code error;
  const fs::path normal = path.lexically_normal();
  // weakly_canonical accepts a tail that does not exist yet, so a destination whose folders are
  // still to be made resolves too. If resolving fails, the purely lexical path is compared
  // instead.
  const fs::path folder = fs::weakly_canonical(normal.parent_path(), error);
  return error ? normal : folder / normal.filename();
}

bool isWithin(const fs::path& path, const fs::path& folder) {
  // Compares whole path components, not text: against /home/u, /home/u/a gives "a" and is within,
  // while /home/u2/a gives "../u2/a" and is not. The folder itself gives "." and does not count as
  // within.
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

LinuxFileSystem::LinuxFileSystem(fs::path home, fs::path dataHome, Language language)
    : home_(std::move(home)), dataHome_(std::move(dataHome)), language_(std::move(language)) {}

std::optional<bool> LinuxFileSystem::isOnReadOnlyVolume(const fs::path& path) const {
  struct statvfs volume {};
  // A failed call, as for a missing path, gives no answer rather than false.
  if (::statvfs(path.c_str(), &volume) != 0) return std::nullopt;
  return (volume.f_flag & ST_RDONLY) != 0;
}

bool LinuxFileSystem::exists(const fs::path& path) const {
  std::error_code error;
  // Where the path cannot be examined at all, the type is not not_found but the error is set, so
  // this answers false.
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::optional<std::string> LinuxFileSystem::outsideHome(const fs::path& path) const {
  std::error_code error;
  const fs::path home = fs::weakly_canonical(home_, error);
  if (isWithin(resolvedFolder(path), error ? home_.lexically_normal() : home)) return std::nullopt;
  if (LinuxInstallRules::isSystemCopy(path)) {
    return language_.text(LinuxInstallRules::packageManagersCopy,
                          {LinuxInstallRules::packageRemoval});
  }
  // TRANSLATORS: %s is the path of a file or folder.
  return language_.text("%s is outside your home folder, so Quillby leaves it alone.",
                        {path.string()});
}

std::optional<std::string> LinuxFileSystem::moveToTrash(const fs::path& path) {
  if (auto refusal = outsideHome(path)) return refusal;
  // Qt makes the Trash folder but not the data folder it goes in, which a new account may lack.
  std::error_code error;
  fs::create_directories(dataHome_, error);
  QFile file(QFile::decodeName(path.c_str()));
  if (!file.moveToTrash()) return file.errorString().toStdString();
  return std::nullopt;
}

std::optional<std::string> LinuxFileSystem::copy(const fs::path& from, const fs::path& to) {
  // Only the destination is checked; the source is just read and may lie outside the home.
  if (auto refusal = outsideHome(to)) return refusal;
  if (exists(to)) return std::make_error_code(std::errc::file_exists).message();
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  if (error) return error.message();
  // Folders are copied with their contents, and links are recreated as links instead of being
  // followed.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) {
    // Nothing was at the destination before: whatever is there now is the broken copy's.
    std::error_code ignored;
    // A separate error code keeps the copy's own failure for the message.
    fs::remove_all(to, ignored);
    return error.message();
  }
  return std::nullopt;
}

std::optional<std::string> LinuxFileSystem::writeFile(const fs::path& path,
                                                      const std::string& content) {
  if (auto refusal = outsideHome(path)) return refusal;
  const auto failure = [&](const std::string& description) {
    return path.string() + ": " + description;
  };
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return failure(error.message());
  QSaveFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString().toStdString());
  const auto size = static_cast<qint64>(content.size());
  // A short write skips the commit, and a QSaveFile destroyed uncommitted drops its temporary
  // file, so the old content stays.
  if (file.write(content.data(), size) != size || !file.commit()) {
    return failure(file.errorString().toStdString());
  }
  return std::nullopt;
}

std::optional<std::string> LinuxFileSystem::readFile(const fs::path& path) const {
  return fileContents(path);
}

}  // namespace quillby
