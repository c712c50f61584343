#pragma once

#include <QFont>

#include "ports/font.h"

namespace quillby {

// The desktop's font for one of ours. Our sizes are given against a body text of 13 points; here
// they keep their proportion to the desktop's own body text, whatever size the user chose.
QFont qtFont(const Font& font);

}  // namespace quillby
