#pragma once

#include <string>
#include <string_view>

namespace quillby {

// Windows speaks UTF-16; the program's own texts are UTF-8.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// The system's description of an error code (GetLastError's), in UTF-8, without the line break
// that FormatMessage ends it with; "error N" when the system has none.
std::string systemMessage(unsigned long code);

}  // namespace quillby
