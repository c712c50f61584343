/*
 * Checks the rules that decide, from paths and a read-only flag alone, whether a running copy
 * counts as installed, where a user's copy goes and which files come with it. The paths are plain
 * text and need not exist, so no test here touches the disk. Companions come back as an ordered
 * list, and the tests index into it: the tray application when there is one, then the menu entry,
 * the icon and the translations. The last test reads the wording shown to the user.
 */
#include "backends/linux/rules/linux_install_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/linux/rules/program_files.h"
#include "support/install_place.h"

namespace quillby {
namespace {

using Place = InstallRules::Place;

TEST(LinuxInstallRulesTest, JudgesTheRunningCopyByWhereItLies) {
  struct Case {
    std::string copy;
    std::string home;
    bool readOnly;
    Place place;
  };
  // The installed places are judged before the read-only flag, so /usr/bin stays installed on a
  // read-only volume while a copy in Downloads turns temporary there. A prefix must end at a
  // folder boundary: /usrx and binaries do not pass for /usr and bin. Dots are resolved first, so
  // /usr/../home/a/Downloads/quillby counts as lying in Downloads. An empty home must match
  // nothing, or /.local/bin/quillby would pass for a user's copy.
  const std::vector<Case> cases = {
      // The package manager's places, also on a read-only /usr.
      {"/usr/bin/quillby", "/home/a", false, Place::installed},
      {"/usr/bin/quillby", "/home/a", true, Place::installed},
      {"/usr/local/bin/quillby", "/home/a", false, Place::installed},
      {"/opt/quillby/bin/quillby", "/home/a", false, Place::installed},
      // Installed for the user.
      {"/home/a/.local/bin/quillby", "/home/a", false, Place::installed},
      {"/home/a/.local/bin/quillby", "/home/a/", false, Place::installed},
      {"/home/a/.local/bin/tools/quillby", "/home/a", false, Place::installed},
      // A read-only mount: an AppImage.
      {"/tmp/.mount_QuillbXYZ/usr/bin/quillby", "/home/a", true, Place::temporary},
      {"/home/a/Downloads/quillby", "/home/a", true, Place::temporary},
      // Anywhere else.
      {"/home/a/Downloads/quillby", "/home/a", false, Place::elsewhere},
      {"/home/a/src/quillby/build/default/quillby", "/home/a", false, Place::elsewhere},
      {"/tmp/.mount_QuillbXYZ/usr/bin/quillby", "/home/a", false, Place::elsewhere},
      // Names that only look alike, and paths that climb out.
      {"/usrx/bin/quillby", "/home/a", false, Place::elsewhere},
      {"/opt", "/home/a", false, Place::elsewhere},
      {"/Usr/bin/quillby", "/home/a", false, Place::elsewhere},
      {"/usr/../home/a/Downloads/quillby", "/home/a", false, Place::elsewhere},
      {"/home/a/.local/bin/../quillby", "/home/a", false, Place::elsewhere},
      {"/home/a/.local/binaries/quillby", "/home/a", false, Place::elsewhere},
      {"/home/a/.local/bin", "/home/a", false, Place::elsewhere},
      {"/home/ab/.local/bin/quillby", "/home/a", false, Place::elsewhere},
      {"/home/b/.local/bin/quillby", "/home/a", false, Place::elsewhere},
      {"usr/bin/quillby", "/home/a", false, Place::elsewhere},
      {"/.local/bin/quillby", "", false, Place::elsewhere},
  };
  const LinuxInstallRules rules;
  for (const auto& c : cases) {
    // Compares the names of the places rather than the enum values, so that a failure prints
    // words.
    EXPECT_EQ(testing::placeName(rules.classify(c.copy, c.home, c.readOnly)),
              testing::placeName(c.place))
        << c.copy << " with home " << c.home << (c.readOnly ? " on a read-only volume" : "");
  }
}

// Where a copy runs from, as the install question names it: a folder of the home as ~/….
TEST(LinuxInstallRulesTest, NamesAFolderOfTheHomeFromTilde) {
  const LinuxInstallRules rules;
  const struct {
    const char* folder;
    const char* home;
    // The name expected back. Only the home itself or a folder below it is shortened: /home/user
    // shares its first letters with /home/u but stays whole, and so does a path that climbs out
    // through dots. With an empty home nothing is shortened.
    const char* name;
  } cases[] = {
      {"/home/u/Downloads", "/home/u", "~/Downloads"},
      {"/home/u/Downloads/quillby-0.1", "/home/u/", "~/Downloads/quillby-0.1"},
      {"/home/u", "/home/u", "~"},
      {"/home/user/Downloads", "/home/u", "/home/user/Downloads"},
      {"/opt/quillby", "/home/u", "/opt/quillby"},
      {"/home/u/../v/Downloads", "/home/u", "/home/u/../v/Downloads"},
      {"/tmp/x", "", "/tmp/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules.placeName(c.folder, c.home), c.name) << c.folder << " in " << c.home;
  }
}

TEST(LinuxInstallRulesTest, InstallsForTheUserIntoLocalBin) {
  // The same folder that classify takes for installed, so a copy put there is not judged to be
  // elsewhere on its next start.
  EXPECT_EQ(LinuxInstallRules().installFolder("/home/a"), "/home/a/.local/bin");
}

TEST(LinuxInstallRulesTest, AUserCopyComesWithAMenuEntryAndTheIconUnderTheDataHome) {
  struct Case {
    std::string copy;
    std::string dataHome;
    std::vector<std::string> paths;
  };
  const std::string entry = "applications/quillby.desktop";
  const std::string icon = "icons/hicolor/scalable/apps/quillby.svg";
  // Stricter than classify: a copy in .local/bin/tools is installed, yet has no companions,
  // because only a file directly in .local/bin counts as put there by the move. Its file name is
  // free, as quillby-x86_64 shows. An absolute data home replaces /home/a/.local/share for both
  // files.
  const std::vector<Case> cases = {
      {"/home/a/.local/bin/quillby",
       "",
       {"/home/a/.local/share/" + entry, "/home/a/.local/share/" + icon}},
      {"/home/a/.local/bin/quillby-x86_64", "/data/a", {"/data/a/" + entry, "/data/a/" + icon}},
      // A relative data home counts as unset, as the XDG rules say.
      {"/home/a/.local/bin/quillby",
       "data",
       {"/home/a/.local/share/" + entry, "/home/a/.local/share/" + icon}},
      // Copies the move did not put there have none of their own.
      {"/home/a/Downloads/quillby", "", {}},
      {"/usr/bin/quillby", "", {}},
      {"/home/a/.local/bin/tools/quillby", "", {}},
      {"/home/a/.local/bin/../quillby", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths;
    for (const auto& companion : LinuxInstallRules(c.dataHome).companions(c.copy, "/home/a")) {
      paths.push_back(companion.path.string());
    }
    EXPECT_EQ(paths, c.paths) << c.copy << " with data home " << c.dataHome;
  }
}

TEST(LinuxInstallRulesTest, TheTrayApplicationGoesBesideAnInstalledCommandFirst) {
  // The first argument is the data home, left empty, and the second is the tray application's
  // present path.
  const LinuxInstallRules rules({}, "/home/a/Downloads/quillby-tray");
  const auto companions = rules.companions("/home/a/.local/bin/quillby", "/home/a");
  // The tray application, then the menu entry and the icon.
  ASSERT_EQ(companions.size(), 3U);
  EXPECT_EQ(companions[0].path, "/home/a/.local/bin/quillby-tray");
  EXPECT_EQ(companions[0].source, "/home/a/Downloads/quillby-tray");
  // A companion is either copied or written. A copied one names its source and has no content, a
  // written one carries its content and has an empty source.
  EXPECT_EQ(companions[0].content, "");
  EXPECT_TRUE(companions[1].source.empty());
  // Only with a copy the move put there, and never the copy itself.
  EXPECT_TRUE(rules.companions("/home/a/Downloads/quillby", "/home/a").empty());
  // When the tray application is itself the copy, it would be its own companion, so only the entry
  // and the icon remain.
  EXPECT_EQ(rules.companions("/home/a/.local/bin/quillby-tray", "/home/a").size(), 2U);
}

TEST(LinuxInstallRulesTest, TheTranslationsGoWhereAProgramInTheBinFolderLooks) {
  // The data home is set to another folder on purpose: the translations below must still land
  // under /home/a/.local/share, since a program finds them from its own place and not from the
  // data home.
  const LinuxInstallRules rules("/data/a", "",
                                {"/home/a/Downloads/locale/de/LC_MESSAGES/quillby.mo",
                                 "/home/a/Downloads/locale/pt_BR/LC_MESSAGES/quillby.mo"});
  const auto companions = rules.companions("/home/a/.local/bin/quillby", "/home/a");
  // The menu entry and the icon come first, then one companion for each catalogue in the order
  // given. The empty tray path adds none.
  ASSERT_EQ(companions.size(), 4U);
  EXPECT_EQ(companions[2].path, "/home/a/.local/share/locale/de/LC_MESSAGES/quillby.mo");
  EXPECT_EQ(companions[2].source, "/home/a/Downloads/locale/de/LC_MESSAGES/quillby.mo");
  EXPECT_EQ(companions[3].path, "/home/a/.local/share/locale/pt_BR/LC_MESSAGES/quillby.mo");
  // Ties the two sides together: the folder written to must be one that the installed program
  // searches, or its translations would never load.
  EXPECT_EQ(ProgramFiles::catalogueFolders("/home/a/.local/bin/quillby").back(),
            "/home/a/.local/share/locale");
}

TEST(LinuxInstallRulesTest, TheMenuEntryStartsExactlyTheCopyAndTheIconIsThePackages) {
  const auto companions =
      LinuxInstallRules().companions("/home/a/.local/bin/quillby 1%", "/home/a");
  ASSERT_EQ(companions.size(), 2U);
  const std::string& entry = companions[0].content;
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n")) << entry;
  // The package's entry, which starts whatever `quillby` PATH finds, now starts this copy alone.
  EXPECT_EQ(entry.find("Exec=quillby"), std::string::npos) << entry;
  // Exec is a command line, so the path is quoted and its percent sign doubled. TryExec is just a
  // path and keeps the single one.
  EXPECT_NE(entry.find("\nExec=\"/home/a/.local/bin/quillby 1%%\"\n"
                       "TryExec=/home/a/.local/bin/quillby 1%\n"),
            std::string::npos)
      << entry;
  for (const char* line :
       {"\nName=Quillby\n", "\nGenericName=Headset Battery\n",
        "\nComment=Shows the battery of the headset behind the Loop120 dongle in the tray\n",
        "\nIcon=quillby\n", "\nTerminal=false\n", "\nCategories=Utility;\n",
        "\nKeywords=headset;battery;bluetooth;dongle;\n", "\nStartupNotify=false\n"}) {
    // Each text begins and ends with a line break, so it matches a whole line and not the start of
    // a longer value.
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  // The names and comment in the languages Quillby speaks, as the package's entry has them.
  EXPECT_NE(entry.find("\nComment[de]="), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nGenericName[ru]="), std::string::npos) << entry;
  EXPECT_TRUE(companions[1].content.starts_with("<?xml")) << companions[1].content;
  EXPECT_NE(companions[1].content.find("<svg"), std::string::npos);
}

TEST(LinuxInstallRulesTest, SystemCopiesAreThoseOfThePackageManager) {
  EXPECT_TRUE(LinuxInstallRules::isSystemCopy("/usr/bin/quillby"));
  EXPECT_TRUE(LinuxInstallRules::isSystemCopy("/opt/quillby/quillby"));
  EXPECT_FALSE(LinuxInstallRules::isSystemCopy("/home/a/.local/bin/quillby"));
  // Begins with /usr/ as text, but resolves to a folder in the home.
  EXPECT_FALSE(LinuxInstallRules::isSystemCopy("/usr/../home/a/quillby"));
}

TEST(LinuxInstallRulesTest, SpeaksOfLinuxPlacesAndNeverOfTheMacs) {
  // The rules outlive their words: the port promises no more (GCC 14 warns of a temporary's).
  const LinuxInstallRules rules;
  const auto& words = rules.words();
  EXPECT_EQ(words.moveTitle, "Install Quillby for this user?");
  EXPECT_EQ(words.moveButton, "Install");
  EXPECT_EQ(words.declineButton, "Not Now");
  EXPECT_EQ(words.dontAskAgain, "Don't ask again");
  EXPECT_NE(words.moveReason.find("~/.local/bin"), std::string::npos);
  EXPECT_NE(words.uninstallText.find("stop starting at login"), std::string::npos);
  EXPECT_NE(words.uninstallText.find("trash"), std::string::npos);

  // A new text has to be added to this list by hand, or the checks below pass it by.
  const std::vector<std::string> texts = {
      words.temporaryPlace,
      words.moveTitle,
      words.moveReason,
      words.moveButton,
      words.declineButton,
      words.dontAskAgain,
      words.moveFailedHint,
      words.unusableName,
      words.alreadyInstalled,
      words.loginReason,
      words.uninstallRefusalTitle,
      words.uninstallRefusalText,
      words.uninstallTitle,
      words.uninstallText,
      words.trashFailedTitle,
      words.trashFailedHint,
  };
  // Optional, unlike the texts above, so it is checked apart from them.
  EXPECT_EQ(words.approval, std::nullopt) << "no one approves an autostart entry";
  for (const auto& text : texts) {
    EXPECT_FALSE(text.empty());
    // The search minds case: the trash that the uninstall text must mention passes, while the
    // Mac's capitalised Trash fails.
    for (const std::string mac : {"Applications", "System Settings", "Trash", "disk image", "Mac",
                                  "Finder", "drag", "menu bar"}) {
      EXPECT_EQ(text.find(mac), std::string::npos) << '"' << text << "\" says " << mac;
    }
  }
}

}  // namespace
}  // namespace quillby
