#pragma once

#include <string_view>

namespace quillby {

// The project's license (LICENSE), built into the program so that every copy carries it, wherever
// it was put: its paragraphs a line each.
std::string_view projectLicense();

}  // namespace quillby
