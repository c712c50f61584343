/*
 * Switches autostart on and off through one desktop entry file. Nothing is cached: state() reads
 * the disk on each call, so it also sees changes made by other programs. enable() writes the entry
 * and disable() removes it; both return nullopt on success, otherwise a message that begins with
 * the path concerned.
 */
#include "backends/linux/desktop/xdg_autostart.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <system_error>
#include <utility>

#include "backends/linux/file_contents.h"
#include "backends/linux/rules/desktop_entry.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

QString qtPath(const fs::path& path) {
  return QFile::decodeName(path.c_str());
}

std::string failure(const fs::path& path, const std::string& description) {
  return path.string() + ": " + description;
}

}  // namespace

XdgAutostart::XdgAutostart(fs::path entry, fs::path program)
    : entry_(std::move(entry)), program_(std::move(program)) {}

AutostartState XdgAutostart::state() const {
  std::error_code error;
  // Given an error_code this does not throw: a missing entry, or one that cannot be examined,
  // counts as off.
  if (!fs::is_regular_file(entry_, error)) return AutostartState::off;
  const auto entry = fileContents(entry_);
  // An entry the session cannot read does not start anything either.
  if (!entry) return AutostartState::off;
  return DesktopEntry::readLaunch(*entry).switchedOff ? AutostartState::off : AutostartState::on;
}

std::optional<std::string> XdgAutostart::enable() {
  const fs::path folder = entry_.parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return failure(folder, error.message());

  // QSaveFile replaces the entry only in commit(), so a short or failed write leaves an earlier
  // entry as it was.
  QSaveFile file(qtPath(entry_));
  if (!file.open(QIODevice::WriteOnly)) return failure(entry_, file.errorString().toStdString());
  const std::string text = DesktopEntry::autostartEntry(program_);
  const auto size = static_cast<qint64>(text.size());
  if (file.write(text.data(), size) != size || !file.commit()) {
    return failure(entry_, file.errorString().toStdString());
  }
  return std::nullopt;
}

std::optional<std::string> XdgAutostart::disable() {
  std::error_code error;
  // An entry already gone sets no error, so disabling twice succeeds.
  fs::remove(entry_, error);
  if (error) return failure(entry_, error.message());
  return std::nullopt;
}

void XdgAutostart::openAutostartSettings() {
  const fs::path folder = entry_.parent_path();
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  QProcess::startDetached(QStringLiteral("xdg-open"), {qtPath(folder)});
}

}  // namespace quillby
