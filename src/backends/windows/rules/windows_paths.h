#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Paths as Windows compares them, whichever host holds them: either separator, a drive letter or
// share first, names equal whatever their case.
namespace quillby::WindowsPaths {
// The names of path from its root on, "." dropped and ".." taken back; a ".." above the root is
// kept, so that such a path lies below nothing.
std::vector<std::string> names(const std::filesystem::path& path);
// Whether path lies strictly below folder, compared name by name without regard to case.
bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder);
bool isSame(const std::filesystem::path& a, const std::filesystem::path& b);
// The path with backslashes, as Windows writes it in the registry and in shortcuts; UTF-8.
std::string native(const std::filesystem::path& path);
// A path's text in UTF-8 and back, on every host: on Windows, path's string() and its narrow
// constructor take the ANSI code page instead, which cannot hold every user's name.
std::string text(const std::filesystem::path& path);
std::filesystem::path fromText(std::string_view utf8);
}  // namespace quillby::WindowsPaths
