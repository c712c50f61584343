#pragma once

#include <string>

#include "ports/install_rules.h"

namespace quillby::testing {

// A place's name, for a failure to say.
inline std::string placeName(InstallRules::Place place) {
  switch (place) {
    case InstallRules::Place::installed:
      return "installed";
    case InstallRules::Place::temporary:
      return "temporary";
    case InstallRules::Place::elsewhere:
      return "elsewhere";
  }
  return "?";
}

}  // namespace quillby::testing
