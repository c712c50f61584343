/*
 * Checks that IniSettings and QSettings can read each other's file, once in each direction. Both
 * tests run through one list of awkward values and name the keys by index, so the first value is
 * kept under key0.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QString>
#include <filesystem>
#include <string>

#include "backends/linux/ini_settings.h"
#include "backends/linux/temp_home.h"

namespace quillby {
namespace {

// Earlier versions kept the settings through QSettings: the file is the same both ways.
class IniSettingsQtTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return home.config() / "quillby" / "quillby.conf"; }
  QSettings qt() const { return {QFile::decodeName(file().c_str()), QSettings::IniFormat}; }

  TempHome home;
};

// QSettings takes an unquoted comma as a list separator and gives a leading @ a meaning of its
// own, so "a, b" and "@at" come back whole only when quoted or escaped.
const std::string values[] = {
    "true",       "30",   "",         "a, b",        " padded ",
    "semi;colon", "a=b",  "quote\"d", "back\\slash", "two\nlines",
    "tab\there",  "café", "@at",      "@@twice",     "[General]",
};

TEST_F(IniSettingsQtTest, QtReadsWhatIsWritten) {
  IniSettings settings(file());
  for (std::size_t i = 0; i < std::size(values); ++i) {
    settings.set("key" + std::to_string(i), values[i]);
  }
  // settings is still alive here, so set must already have brought the values to the file.
  const auto qtSettings = qt();
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const auto key = QString::fromStdString("key" + std::to_string(i));
    EXPECT_EQ(qtSettings.value(key).toString().toStdString(), values[i]);
  }
}

TEST_F(IniSettingsQtTest, ReadsWhatQtWrote) {
  {
    // QSettings may hold changes back until it is destroyed, so the block must end before
    // IniSettings opens the file.
    auto qtSettings = qt();
    for (std::size_t i = 0; i < std::size(values); ++i) {
      qtSettings.setValue(QString::fromStdString("key" + std::to_string(i)),
                          QString::fromStdString(values[i]));
    }
  }
  const IniSettings settings(file());
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(settings.get("key" + std::to_string(i)), values[i]) << i;
  }
}

}  // namespace
}  // namespace quillby
