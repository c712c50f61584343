#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillby {

// Values of a freedesktop.org desktop entry, written so that no character of a path can change
// what the entry means: a path stays one argument and starts exactly that program.
namespace DesktopEntry {
// A value of type string: backslash, newline, tab and carriage return escaped.
std::string escapeString(std::string_view value);
// An Exec value that runs program with no arguments: the path quoted as one argument, its
// characters with a meaning inside quotes escaped, and % written as %% so it is no field code.
std::string execValue(const std::filesystem::path& program);
// The Exec and TryExec lines of an entry that starts program, each ending in a newline. TryExec
// makes a desktop pass over the entry once the program is gone (removed by hand or by the package
// manager).
std::string launchLines(const std::filesystem::path& program);
}  // namespace DesktopEntry

}  // namespace quillby
