#pragma once

#include <string>
#include <string_view>

namespace quillby {

// A JSON string literal, quotes included: the characters JSON reserves escaped, UTF-8 as it is.
std::string jsonString(std::string_view text);

}  // namespace quillby
