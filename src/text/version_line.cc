#include "text/version_line.h"

namespace quillby {

std::string versionLine(const std::string& version, const std::string& build,
                        const Language& language) {
  if (version.empty() && build.empty()) return {};
  if (version.empty() || build.empty()) {
    // TRANSLATORS: the application's version in the About window: "Version 1.2".
    return language.text("Version %s", {version + build});
  }
  // TRANSLATORS: the version, then the build, in the About window: "Version 1.2 (7)".
  return language.text("Version %s (%s)", {version, build});
}

}  // namespace quillby
