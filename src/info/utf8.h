#pragma once

#include <string_view>

namespace quillby::Utf8 {

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past U+10FFFF, no cut-off
// sequences.
bool isValid(std::string_view bytes);

}  // namespace quillby::Utf8
