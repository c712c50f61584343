#include "backends/linux/desktop/xdg_autostart.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <string_view>
#include <system_error>
#include <utility>

#include "backends/linux/file_contents.h"
#include "backends/linux/rules/linux_install_rules.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

QString qtPath(const fs::path& path) {
  return QFile::decodeName(path.c_str());
}

std::string failure(const fs::path& path, const std::string& description) {
  return path.string() + ": " + description;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Whether the [Desktop Entry] group switches the entry off, as the autostart rules read it.
bool switchedOff(std::string_view entry) {
  bool inMainGroup = false;
  for (const std::string_view line : linesOf(entry)) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      inMainGroup = text == "[Desktop Entry]";
      continue;
    }
    const auto equals = text.find('=');
    if (!inMainGroup || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(text.substr(0, equals));
    const std::string_view value = trimmed(text.substr(equals + 1));
    if (key == "Hidden" && value == "true") return true;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return true;
  }
  return false;
}

}  // namespace

XdgAutostart::XdgAutostart(fs::path entry, fs::path program)
    : entry_(std::move(entry)), program_(std::move(program)) {}

std::string XdgAutostart::entryText(const fs::path& program) {
  // The menu's entry, names and translations alike, so that a session's list of what starts at
  // login shows Quillby as its menu does.
  return LinuxInstallRules::menuEntryText(program) + "X-GNOME-Autostart-enabled=true\n";
}

AutostartState XdgAutostart::state() const {
  std::error_code error;
  if (!fs::is_regular_file(entry_, error)) return AutostartState::off;
  const auto entry = fileContents(entry_);
  // An entry the session cannot read does not start anything either.
  if (!entry) return AutostartState::off;
  return switchedOff(*entry) ? AutostartState::off : AutostartState::on;
}

std::optional<std::string> XdgAutostart::enable() {
  const fs::path folder = entry_.parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return failure(folder, error.message());

  QSaveFile file(qtPath(entry_));
  if (!file.open(QIODevice::WriteOnly)) return failure(entry_, file.errorString().toStdString());
  const std::string text = entryText(program_);
  const auto size = static_cast<qint64>(text.size());
  if (file.write(text.data(), size) != size || !file.commit()) {
    return failure(entry_, file.errorString().toStdString());
  }
  return std::nullopt;
}

std::optional<std::string> XdgAutostart::disable() {
  std::error_code error;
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
