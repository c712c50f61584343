/*
 * Checks that addLinuxServices fills a Platform with services that work together on the user's
 * folders even when neither message bus can be reached. The fixture redirects the environment and
 * starts a QCoreApplication before the services are made. The remaining tests build
 * LinuxAppIdentity directly and check that its version and license text come from the project,
 * wherever the program's copy lies.
 */
#include "backends/linux/desktop/linux_services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/linux/linux_app_identity.h"
#include "backends/linux/recording_log.h"
#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class LinuxServicesTest : public ::testing::Test {
 protected:
  LinuxServicesTest() {
    // No machine bus: the services must come up without one.
    home.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus");
    // The session bus is out of reach too, which also keeps the test away from the bus of the
    // desktop it runs on.
    home.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session_bus");
  }

  TempHome home;
  // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are members
  // declared before app and are destroyed after it.
  int argc = 1;
  char name[32] = "linux_services_test";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
};

TEST_F(LinuxServicesTest, FillsEveryServiceOnTheUsersOwnFolders) {
  Platform platform;
  addLinuxServices(platform, log);

  // An assertion that stops the test, because the lines below dereference these services.
  ASSERT_TRUE(platform.autostart && platform.identity && platform.files && platform.workspace &&
              platform.runningApps && platform.installRules && platform.wake &&
              platform.notifications);

  // The kernel's link to the running program, here the test binary itself.
  EXPECT_EQ(platform.identity->path(), fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(platform.identity->identifier(), "local.quillby");
  EXPECT_EQ(platform.files->homeDirectory(), home.home());

  EXPECT_EQ(platform.autostart->enable(), std::nullopt);
  const auto entry = TestFiles::read(home.config() / "autostart/quillby.desktop");
  ASSERT_TRUE(entry.has_value());
  // The closing quote and the line break belong to the search: they show that the path is quoted
  // and that no argument follows it.
  EXPECT_NE(entry->find("Exec=\"" + platform.identity->path().string() + "\"\n"), std::string::npos)
      << *entry;

  EXPECT_EQ(platform.installRules->installFolder(platform.files->homeDirectory()),
            home.home() / ".local/bin");
  // Both buses are missing, yet one line is expected: the system bus is reported a single time and
  // the session bus adds nothing.
  ASSERT_EQ(log->lines.size(), 1u) << "the missing system bus, once";
}

TEST(LinuxAppIdentityTest, AnswersTheProjectsVersionForVersionAndBuild) {
  const LinuxAppIdentity identity("/usr/bin/quillby");
  const auto version = identity.version();
  ASSERT_TRUE(version.has_value());
  EXPECT_FALSE(version->empty());
  // There is no separate build number, so both questions get the same answer.
  EXPECT_EQ(identity.build(), version);
}

// The license file's words, its paragraphs a line each, whatever its lines' width.
std::string paragraphsOf(const std::string& file) {
  // For example "a\nb\n\nc\n" becomes "a b\n\nc\n": a single break turns into a space, a double
  // one is kept, and the last one is dropped in the loop and put back at the end.
  std::string text;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '\n') {
      text += file[i];
    } else if (i + 1 < file.size() && file[i + 1] == '\n') {
      text += "\n\n";
      // Steps over the second break of the pair, which would otherwise be read again as a break of
      // its own.
      ++i;
    } else if (i + 1 < file.size()) {
      text += ' ';
    }
  }
  return text + '\n';
}

// Wherever the copy was put: a package's doc folder is beside none but the package's own.
TEST(LinuxAppIdentityTest, EveryCopyAnswersTheProjectsLicense) {
  const auto file = TestFiles::read(QUILLBY_LICENSE_FILE);
  ASSERT_TRUE(file.has_value());
  const std::string license = paragraphsOf(*file);
  // Pins the expected text to known words first, so that a wrong file or a fault in paragraphsOf
  // shows here and not as a puzzling mismatch below. "to any person obtaining" also needs the
  // file's lines to be joined.
  ASSERT_TRUE(
      license.starts_with("MIT License\n\nCopyright (c) 2026 the Quillby developers\n\n"
                          "Permission is hereby granted, free of charge, to any person "
                          "obtaining a copy of this software and associated"))
      << license;
  TempHome home;
  // The empty path stands for a copy whose place is not known.
  for (const fs::path& copy : {fs::path("/usr/bin/quillby"), home.home() / ".local/bin/quillby",
                               home.home() / "Downloads/quillby", fs::path()}) {
    EXPECT_EQ(LinuxAppIdentity(copy).licenseText(), license) << copy;
  }
}

}  // namespace
}  // namespace quillby
