#pragma once

#include <string_view>

namespace quillby {

// The project's license (LICENSE), built into the program so that every copy carries it: a
// download or an installed copy alike. Each paragraph one line, which the window wraps.
std::string_view windowsLicense();

}  // namespace quillby
