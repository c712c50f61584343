#pragma once

#include <string_view>

namespace quillby {

// The project's version as the build names it (CMake's PROJECT_VERSION).
std::string_view projectVersion();

}  // namespace quillby
