/*
 * Keeps text settings in an INI file through QSettings, with keys and values passed as UTF-8,
 * syncing before each read and after each write.
 */
#include "backends/linux/desktop/qt_settings.h"

#include <QFile>
#include <QString>
#include <system_error>
#include <utility>

namespace quillby {
namespace {

QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtSettings::QtSettings(std::filesystem::path file)
    : file_(std::move(file)), settings_(QFile::decodeName(file_.c_str()), QSettings::IniFormat) {}

std::optional<std::string> QtSettings::get(std::string_view key) const {
  // Another copy may have written since.
  settings_.sync();
  const QVariant value = settings_.value(qtText(key));
  // A missing key gives nullopt, which keeps it apart from a key stored with empty text.
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void QtSettings::set(std::string_view key, std::string_view value) {
  settings_.setValue(qtText(key), qtText(value));
  settings_.sync();
}

void QtSettings::clear() {
  settings_.clear();
  // Flushes the clearing first, so no pending change writes the file again later.
  settings_.sync();
  std::error_code error;
  std::filesystem::remove(file_, error);
  // Fails, as it should, while the folder holds anything else.
  std::filesystem::remove(file_.parent_path(), error);
}

}  // namespace quillby
