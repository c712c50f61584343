#pragma once

#include <string_view>

namespace quillby {

// The application's icon as SVG: packaging/quillby.svg, for the desktop's icon theme.
std::string_view appIconSvg();

}  // namespace quillby
