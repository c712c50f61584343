/*
 * Serves reads from a map and logs each set() separately, so clearing empties the values but
 * leaves the log of writes intact.
 */
#include "backends/sim/sim_settings.h"

namespace quillby {

std::optional<std::string> SimSettings::get(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void SimSettings::set(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
  // Logged even when the value is unchanged.
  writes_.push_back({std::string(key), std::string(value)});
}

void SimSettings::clear() {
  values_.clear();
  ++clears_;
}

}  // namespace quillby
