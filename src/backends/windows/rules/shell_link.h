#pragma once

#include <filesystem>
#include <string>

// A shortcut file (.lnk), as the Start menu lists programs: the documented Shell Link form, with
// the target's path in full, so that it is read the same by every version of Windows since XP.
namespace quillby::ShellLink {
// The bytes of a shortcut that starts program with no arguments, in its own folder, from its
// absolute path (either separator). Empty for a path that is not absolute on a drive.
std::string toProgram(const std::filesystem::path& program);
}  // namespace quillby::ShellLink
