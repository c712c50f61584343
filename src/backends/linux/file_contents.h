#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillby {

// A whole file, read with plain system calls rather than a standard stream: the first stream a
// process makes sets up every locale facet of the C++ library, which then stays mapped, half a
// megabyte for the life of the tray application. None when the file cannot be opened or read.
std::optional<std::string> fileContents(const std::filesystem::path& path);

}  // namespace quillby
