#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Quillby's freedesktop.org desktop entries, written so that no character of a path can change
// what the entry means (a path stays one argument and starts exactly that program), and read back
// as a desktop reads them.
namespace quillby::DesktopEntry {
// A value of type string: backslash, newline, tab and carriage return escaped.
std::string escapeString(std::string_view value);
// An Exec value that runs program with no arguments: the path quoted as one argument, its
// characters with a meaning inside quotes escaped, and % written as %% so it is no field code.
std::string execValue(const std::filesystem::path& program);
// The Exec and TryExec lines of an entry that starts program, each ending in a newline. TryExec
// makes a desktop pass over the entry once the program is gone (removed by hand or by the package
// manager).
std::string launchLines(const std::filesystem::path& program);

// The application menu's entry that starts program: the package's, names and translations alike.
std::string menuEntry(const std::filesystem::path& program);
// The autostart entry that starts program: the menu's, so that a session's list of what starts
// at login shows Quillby as its menu does.
std::string autostartEntry(const std::filesystem::path& program);

// What an entry's [Desktop Entry] group says of starting, with blanks around keys and values,
// comments and CR LF line ends as a desktop allows them.
struct Launch {
  // The first argument of its Exec line, unquoted and unescaped; empty without one.
  std::string program;
  // Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false: an autostart entry that starts
  // nothing.
  bool switchedOff = false;
};
Launch readLaunch(std::string_view entry);
}  // namespace quillby::DesktopEntry
