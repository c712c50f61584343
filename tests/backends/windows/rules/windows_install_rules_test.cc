/*
 * Checks how a path is judged installed, temporary or elsewhere, and which files are to be put
 * beside an installed copy. Paths, home folder and read-only state are all handed in, and the
 * tests create no files. Rules built without arguments work out their folders from the home given
 * to each call; folders named to the constructor take their place. The lists of programs and
 * translations, also given to the constructor, come back from companions() as places to fill,
 * joined by the Start menu shortcut.
 */
#include "backends/windows/rules/windows_install_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/windows/rules/shell_link.h"
#include "support/install_place.h"

namespace quillby {
namespace {

using Place = InstallRules::Place;

TEST(WindowsInstallRulesTest, JudgesTheRunningCopyByWhereItLies) {
  struct Case {
    std::string copy;
    // Matters just where the folder does not settle it: the read-only row inside the install
    // folder stays installed, while E:\, known by nothing else, becomes temporary.
    bool readOnly;
    Place place;
  };
  // The space in the name must survive the comparison. The rows for Bob and for drive D: differ
  // from this home in one part each, so both user and drive have to match.
  const std::string home = R"(C:\Users\Ann Lee)";
  const std::vector<Case> cases = {
      // Installed for the user, written either way and in any case.
      {R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby\quillby-tray.exe)", false,
       Place::installed},
      {"C:/Users/Ann Lee/AppData/Local/Programs/Quillby/quillby-tray.exe", false, Place::installed},
      {R"(c:\users\ann lee\appdata\local\programs\quillby\QUILLBY-TRAY.EXE)", false,
       Place::installed},
      {R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby\.\quillby-tray.exe)", true,
       Place::installed},
      // A ZIP file opened in place: Explorer's and 7-Zip's folders under the user's Temp.
      {R"(C:\Users\Ann Lee\AppData\Local\Temp\Temp1_quillby-0.1.0-windows.zip\quillby-tray.exe)",
       false, Place::temporary},
      {R"(C:\Users\Ann Lee\AppData\Local\Temp\7zO4A21\quillby-tray.exe)", false, Place::temporary},
      // A read-only volume: a CD, a write-protected stick.
      {R"(E:\quillby-tray.exe)", true, Place::temporary},
      // Anywhere else.
      {R"(C:\Users\Ann Lee\Downloads\quillby-tray.exe)", false, Place::elsewhere},
      {R"(C:\Users\Ann Lee\Desktop\Quillby\quillby-tray.exe)", false, Place::elsewhere},
      {R"(C:\Program Files\Quillby\quillby-tray.exe)", false, Place::elsewhere},
      // Names that only look alike, and paths that climb out.
      {R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby2\quillby-tray.exe)", false,
       Place::elsewhere},
      {R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby)", false, Place::elsewhere},
      {R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby\..\quillby-tray.exe)", false,
       Place::elsewhere},
      {R"(C:\Users\Ann Lee\AppData\Local\Temp\..\Downloads\quillby-tray.exe)", false,
       Place::elsewhere},
      {R"(C:\Users\Bob\AppData\Local\Programs\Quillby\quillby-tray.exe)", false, Place::elsewhere},
      {R"(D:\Users\Ann Lee\AppData\Local\Programs\Quillby\quillby-tray.exe)", false,
       Place::elsewhere},
  };
  const WindowsInstallRules rules;
  for (const auto& c : cases) {
    EXPECT_EQ(testing::placeName(rules.classify(c.copy, home, c.readOnly)),
              testing::placeName(c.place))
        << c.copy << (c.readOnly ? " (read-only)" : "");
  }
}

TEST(WindowsInstallRulesTest, TakesTheFoldersTheSystemNames) {
  // A user whose AppData lies elsewhere, as a roaming profile or a policy puts it.
  const WindowsInstallRules rules({.localAppData = R"(D:\Profiles\ann\Local)",
                                   .roamingAppData = R"(D:\Profiles\ann\Roaming)",
                                   .temporary = R"(T:\tmp)"});
  // Still the ordinary home, so the two elsewhere results below show that the named folders
  // replace those worked out from home and are not added to them.
  const std::filesystem::path home = R"(C:\Users\ann)";
  EXPECT_EQ(
      rules.classify(R"(D:\Profiles\ann\Local\Programs\Quillby\quillby-tray.exe)", home, false),
      Place::installed);
  EXPECT_EQ(rules.classify(R"(C:\Users\ann\AppData\Local\Programs\Quillby\quillby-tray.exe)", home,
                           false),
            Place::elsewhere);
  EXPECT_EQ(rules.classify(R"(T:\tmp\Temp1_q.zip\quillby-tray.exe)", home, false),
            Place::temporary);
  EXPECT_EQ(rules.classify(R"(C:\Users\ann\AppData\Local\Temp\x\quillby-tray.exe)", home, false),
            Place::elsewhere);
  // Both sides pass through generic_string, because the backslashes become slashes on Windows but
  // are plain characters of a name on other systems.
  EXPECT_EQ(rules.shortcut(home).generic_string(),
            std::filesystem::path(R"(D:\Profiles\ann\Roaming)").generic_string() +
                "/Microsoft/Windows/Start Menu/Programs/Quillby.lnk");
}

TEST(WindowsInstallRulesTest, AnInstalledCopyComesWithItsProgramsTranslationsAndShortcut) {
  const std::filesystem::path download = "C:/Users/ann/Downloads/Quillby";
  // The empty braces name no folders, so they follow from home. A translation keeps its path from
  // "locale" on: download/locale/de/LC_MESSAGES/quillby.mo goes to the same place below the
  // install folder.
  const WindowsInstallRules rules(
      {}, {download / "quillby.exe", download / "uninstall.exe", download / "quillby-tray.exe"},
      {download / "locale/de/LC_MESSAGES/quillby.mo"});
  const std::filesystem::path home = "C:/Users/ann";
  // The path the copy has once installed, not the one in the download: companions() answers with
  // files only for a copy that lies in the install folder.
  const auto copy = rules.installFolder(home) / "quillby-tray.exe";
  const auto companions = rules.companions(copy, home);

  std::vector<std::string> placed;
  // The order is part of the check: programs as listed, then translations, then the shortcut. The
  // indexes 0, 2 and 3 below rely on it.
  for (const auto& companion : companions) placed.push_back(companion.path.generic_string());
  const std::string folder = "C:/Users/ann/AppData/Local/Programs/Quillby/";
  // The copy itself is never its own companion, though the list of programs names it.
  EXPECT_EQ(placed, (std::vector<std::string>{
                        folder + "quillby.exe",
                        folder + "uninstall.exe",
                        folder + "locale/de/LC_MESSAGES/quillby.mo",
                        "C:/Users/ann/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/"
                        "Quillby.lnk",
                    }));
  EXPECT_EQ(companions[0].source, download / "quillby.exe");
  EXPECT_EQ(companions[2].source, download / "locale/de/LC_MESSAGES/quillby.mo");
  // The shortcut has no file to be copied from; its bytes are made here, and they point to the
  // installed copy, so it does not depend on the download.
  EXPECT_EQ(companions[3].content, ShellLink::toProgram(copy));

  // A copy anywhere else leaves the installed copy's files to it.
  EXPECT_TRUE(rules.companions(download / "quillby-tray.exe", home).empty());
  // Lying somewhere below the install folder is not enough: the copy has to be directly in it.
  EXPECT_TRUE(rules.companions(rules.installFolder(home) / "sub/quillby-tray.exe", home).empty());
}

TEST(WindowsInstallRulesTest, WordsNameWindowsPlaces) {
  // Held by name: GCC 14 takes a reference from a temporary's member function to dangle.
  const WindowsInstallRules rules;
  const auto& words = rules.words();
  // An ASSERT, since the next line dereferences the optional and must not run when it is empty.
  ASSERT_TRUE(words.approval.has_value());
  EXPECT_EQ(words.approval->text, "Turn Quillby on in Settings > Apps > Startup.");
  EXPECT_NE(words.moveReason.find(R"(AppData\Local\Programs\Quillby)"), std::string::npos);
  EXPECT_NE(words.uninstallText.find("Recycle Bin"), std::string::npos);
}

}  // namespace
}  // namespace quillby
