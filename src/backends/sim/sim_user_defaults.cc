/*
 * Values live in a map of domains, reads and writes going to the one named by domain_, while
 * separate lists log the calls in order. An absent key reads as false through boolForKey().
 */
#include "backends/sim/sim_user_defaults.h"

namespace quillby {

bool SimUserDefaults::boolForKey(std::string_view key) const {
  return value(std::string(key)).value_or(false);
}

void SimUserDefaults::setBool(std::string_view key, bool value) {
  domains_[domain_][std::string(key)] = value;
  writes_.push_back({std::string(key), value});
}

void SimUserDefaults::removePersistentDomain(std::string_view name) {
  if (const auto found = domains_.find(name); found != domains_.end()) domains_.erase(found);
  // Logged even when no such domain was stored, so repeated removals each show.
  removedDomains_.emplace_back(name);
}

std::optional<bool> SimUserDefaults::value(const std::string& key) const {
  const auto domain = domains_.find(domain_);
  if (domain == domains_.end()) return std::nullopt;
  const auto found = domain->second.find(key);
  if (found == domain->second.end()) return std::nullopt;
  return found->second;
}

}  // namespace quillby
