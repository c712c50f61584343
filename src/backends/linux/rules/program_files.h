#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The two programs of one copy of Quillby: the command `quillby`, which users, desktop entries and
// autostart start, and the tray application `quillby-tray`, which the command runs when given no
// command. The tray application lies beside the command (a build or download folder, ~/.local/bin)
// or, for a command in PREFIX/bin, in PREFIX/libexec/quillby (the package).
namespace quillby::ProgramFiles {
inline constexpr std::string_view command = "quillby";
inline constexpr std::string_view trayApplication = "quillby-tray";

// Where the tray application of the command at commandPath may be, in the order looked at.
std::vector<std::filesystem::path> trayCandidates(const std::filesystem::path& commandPath);
// The first candidate that is an executable file.
std::optional<std::filesystem::path> findTray(const std::filesystem::path& commandPath);
// The command that goes with the tray application at trayPath, if it is there.
std::optional<std::filesystem::path> findCommand(const std::filesystem::path& trayPath);
// Where the translations of the copy that program (either of its two) belongs to may be, in the
// order looked at: locale/ beside it (a build or download folder), then PREFIX/share/locale for a
// program in PREFIX/bin or PREFIX/libexec/quillby (the package, ~/.local). Pure.
std::vector<std::filesystem::path> catalogueFolders(const std::filesystem::path& programPath);
// The translations of that copy: each LANGUAGE/LC_MESSAGES/quillby.mo of the first of its folders
// that holds any, in the order of their names.
std::vector<std::filesystem::path> catalogues(const std::filesystem::path& programPath);
}  // namespace quillby::ProgramFiles
