/*
 * Looks up and edits a simulated bundle's text entries and resources, which live in two maps; a
 * missing key reads as none.
 */
#include "backends/sim/sim_app_bundle.h"

namespace quillby {
namespace {

// Lookup and setter must both build keys here to meet: "logo" and "png" give "logo.png", and an
// empty extension leaves "logo." with its dot.
std::string resourceKey(std::string_view name, std::string_view extension) {
  return std::string(name) + "." + std::string(extension);
}

}  // namespace

std::optional<std::string> SimAppBundle::infoString(std::string_view key) const {
  const auto found = info_.find(key);
  if (found == info_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::filesystem::path> SimAppBundle::resourcePath(std::string_view name,
                                                                std::string_view extension) const {
  const auto found = resources_.find(resourceKey(name, extension));
  if (found == resources_.end()) return std::nullopt;
  return found->second;
}

void SimAppBundle::setInfoString(const std::string& key, std::optional<std::string> value) {
  if (value) {
    // An empty string is still a value and is stored; only none erases.
    info_[key] = std::move(*value);
  } else {
    info_.erase(key);
  }
}

void SimAppBundle::setResource(const std::string& name, const std::string& extension,
                               std::optional<std::filesystem::path> location) {
  if (location) {
    resources_[resourceKey(name, extension)] = std::move(*location);
  } else {
    resources_.erase(resourceKey(name, extension));
  }
}

}  // namespace quillby
