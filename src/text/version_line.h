#pragma once

#include <string>

#include "text/language.h"

namespace quillby {

// The About window's version line, "Version 1.2 (7)" or "Version 1.2", in the language; empty when
// there is neither a version nor a build.
std::string versionLine(const std::string& version, const std::string& build,
                        const Language& language);

}  // namespace quillby
