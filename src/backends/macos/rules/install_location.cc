/*
 * Sorts a bundle's path by plain text tests tried in order, where the first match decides.
 */
#include "backends/macos/rules/install_location.h"

namespace quillby {

bool InstallLocation::isTemporary() const {
  return value_ == readOnlyVolume || value_ == translocated;
}

InstallLocation InstallLocation::classify(std::string_view path, std::string_view home,
                                          bool onReadOnlyVolume) {
  constexpr std::string_view systemApplications = "/Applications/";
  if (path.starts_with(systemApplications)) return applications;
  // With home /Users/a, /Users/a/Applications/X.app leaves /Applications/X.app and matches. A home
  // ending in a slash would not match.
  if (path.starts_with(home) && path.substr(home.size()).starts_with(systemApplications)) {
    return applications;
  }
  if (path.find("/AppTranslocation/") != std::string_view::npos) return translocated;
  if (onReadOnlyVolume) return readOnlyVolume;
  return other;
}

}  // namespace quillby
