/*
 * Checks both directions of the autostart entry: a program path is turned into an Exec value and a
 * whole entry, and an entry's text is read back into a program and a switched-off flag. The round
 * trip ties writer and reader together, while exact strings pin the written form. Entries written
 * out by hand cover input that the writer would not produce.
 */
#include "backends/linux/rules/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

// What is written is read back: the same path, whatever it holds.
TEST(DesktopEntryTest, AProgramPathStaysOneArgumentWhateverItHolds) {
  struct Case {
    std::string path;
    std::string exec;
  };
  // Two layers of escaping meet here. Quoting puts a backslash before a quote, dollar, backtick or
  // backslash, then the entry's string type doubles each backslash. So one backslash in the path
  // becomes two, then four. A percent sign is doubled because Exec reads %f as a field code. A
  // line break takes only the second layer and is written as backslash and n.
  const std::vector<Case> cases = {
      {"/home/a/.local/bin/quillby", R"("/home/a/.local/bin/quillby")"},
      {"/home/a/My Apps/quillby", R"("/home/a/My Apps/quillby")"},
      {R"(/home/a/"q"/quillby)", R"("/home/a/\\"q\\"/quillby")"},
      {"/home/a/$HOME/quillby", R"("/home/a/\\$HOME/quillby")"},
      {"/home/a/`rm -rf ~`/quillby", R"("/home/a/\\`rm -rf ~\\`/quillby")"},
      {R"(/home/a/back\slash/quillby)", R"("/home/a/back\\\\slash/quillby")"},
      {"/home/a/100%/quillby %f", R"("/home/a/100%%/quillby %%f")"},
      {"/home/a/x;y|z&w/quillby", R"("/home/a/x;y|z&w/quillby")"},
      {"/home/a/line\nbreak\tand\rtab/quillby", R"("/home/a/line\nbreak\tand\rtab/quillby")"},
      {"/home/a/ends in a space /quillby ", R"("/home/a/ends in a space /quillby ")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopEntry::execValue(c.path), c.exec) << c.path;
    const auto launch = DesktopEntry::readLaunch(DesktopEntry::autostartEntry(c.path));
    EXPECT_EQ(launch.program, c.path);
    EXPECT_FALSE(launch.switchedOff) << c.path;
  }
}

TEST(DesktopEntryTest, AnEntryWithAStrangePathHasNoLineOfItsOwnMaking) {
  // A raw line break in the path would end the Exec line and let the rest count as a key or a
  // group. The searches start with a real line break, so the escaped form does not match.
  const std::string text = DesktopEntry::autostartEntry("/tmp/a\nHidden=true\n[x]/quillby");
  EXPECT_EQ(text.find("\nHidden=true"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n[x]"), std::string::npos) << text;
}

// Entries written by hand or by another program, as a desktop reads them.
TEST(DesktopEntryTest, ReadsTheMainGroupsExecAndSwitchAsADesktopDoes) {
  struct Case {
    std::string name;
    std::string entry;
    std::string program;
    bool switchedOff;
  };
  // An empty program means no Exec was found in the main group. Either Hidden=true or
  // X-GNOME-Autostart-enabled=false switches the entry off, but the same keys under another group
  // count for nothing.
  const std::vector<Case> cases = {
      {"none", "", "", false},
      {"a plain word and its arguments", "[Desktop Entry]\nExec=quillby --x %U\n", "quillby",
       false},
      {"blanks around the key and value", "[Desktop Entry]\n  Exec = \"/a b/quillby\"  \n",
       "/a b/quillby", false},
      {"CR LF line ends", "[Desktop Entry]\r\nExec=/usr/bin/quillby\r\nHidden=true\r\n",
       "/usr/bin/quillby", true},
      {"the string type's space", "[Desktop Entry]\nExec=\"/a\\sb/quillby\"\n", "/a b/quillby",
       false},
      {"another group's lines",
       "# Exec=/commented\n[Desktop Action other]\nExec=/bin/false\nHidden=true\n"
       "[Desktop Entry]\nExec=/usr/bin/quillby\n",
       "/usr/bin/quillby", false},
      {"off in GNOME's words", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", "", true},
      {"on in GNOME's words", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n", "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto launch = DesktopEntry::readLaunch(c.entry);
    EXPECT_EQ(launch.program, c.program);
    EXPECT_EQ(launch.switchedOff, c.switchedOff);
  }
}

}  // namespace
}  // namespace quillby
