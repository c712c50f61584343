#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ports/autostart.h"

// Launch at login on Windows: a value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run that
// holds the command line to start, and the user's own switch for it in Settings > Apps > Startup
// (and Task Manager's Startup apps), which Explorer keeps under the same value name in
// ...\Explorer\StartupApproved\Run.
namespace quillby::StartupEntry {
inline constexpr std::string_view runKey = R"(Software\Microsoft\Windows\CurrentVersion\Run)";
inline constexpr std::string_view approvedKey =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run)";
inline constexpr std::string_view valueName = "Quillby";

// The Run value that starts program with no arguments: its path quoted, so that a folder with a
// blank in its name ("C:\Users\Ann Lee") stays one program. A path that holds a quote cannot be
// one argument and gives none.
std::string commandLine(const std::filesystem::path& program);
// The program a Run value starts: its first word, quoted or not, as Windows reads it.
std::string program(std::string_view commandLine);

// Whether the user turned the entry off: the switch's binary value, 12 bytes, whose first byte is
// even (02, 06) while the entry runs and odd (03, 07) once the user turned it off, followed by the
// change's FILETIME. No value, an empty one or an unknown form counts as on, as Explorer takes it.
bool isTurnedOff(std::string_view approvedValue);

// What launch at login is, from what the registry holds: whether the Run value is there, and the
// switch's value (empty without one).
AutostartState state(bool hasRunValue, std::string_view approvedValue);
}  // namespace quillby::StartupEntry
