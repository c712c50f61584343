#pragma once

#include <string_view>
#include <vector>

// Text as files hold it, a line at a time. What they return points into text.
namespace quillby {

// The text's lines as std::getline reads them: split at each '\n', with no empty line after a
// final one.
std::vector<std::string_view> linesOf(std::string_view text);

// The text without the spaces and tabs at either end, nor the carriage return that ends a line of
// a file written with CR LF.
std::string_view trimmed(std::string_view text);

}  // namespace quillby
