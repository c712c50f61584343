#pragma once

#include <string_view>

namespace quillby {

// The application menu's entry as the package installs it (packaging/quillby.desktop.in with the
// translations of its names and comment), for a copy installed without the package. Its Exec line
// is exactly "Exec=quillby".
std::string_view packagedMenuEntry();

}  // namespace quillby
