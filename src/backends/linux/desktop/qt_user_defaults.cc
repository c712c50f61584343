/*
 * Keeps boolean preferences in an INI file through QSettings, reading the file again before each
 * lookup and writing it after each change. Removing the domain clears the store and deletes its
 * file.
 */
#include "backends/linux/desktop/qt_user_defaults.h"

#include <QFile>
#include <QString>
#include <system_error>
#include <utility>

namespace quillby {
namespace {

QString qtKey(std::string_view key) {
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

QtUserDefaults::QtUserDefaults(std::filesystem::path file, std::string domain)
    : file_(std::move(file)),
      domain_(std::move(domain)),
      settings_(QFile::decodeName(file_.c_str()), QSettings::IniFormat) {}

bool QtUserDefaults::boolForKey(std::string_view key) const {
  // Another copy may have written since.
  settings_.sync();
  // A key never set reads as false.
  return settings_.value(qtKey(key), false).toBool();
}

void QtUserDefaults::setBool(std::string_view key, bool value) {
  settings_.setValue(qtKey(key), value);
  settings_.sync();
}

void QtUserDefaults::removePersistentDomain(std::string_view name) {
  if (name != domain_) return;
  settings_.clear();
  // Written out before the file is removed, so no pending change brings it back.
  settings_.sync();
  std::error_code error;
  std::filesystem::remove(file_, error);
  // Fails, as it should, while the folder holds anything else.
  std::filesystem::remove(file_.parent_path(), error);
}

}  // namespace quillby
