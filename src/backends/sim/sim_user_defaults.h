#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/user_defaults.h"

namespace quillby {

// Preferences domains in memory; this application's own domain is the one named at construction.
class SimUserDefaults : public UserDefaults {
 public:
  struct Write {
    std::string key;
    bool value;
    bool operator==(const Write&) const = default;
  };

  explicit SimUserDefaults(std::string domain = "local.quillby") : domain_(std::move(domain)) {}

  bool boolForKey(std::string_view key) const override;
  void setBool(std::string_view key, bool value) override;
  void removePersistentDomain(std::string_view name) override;

  // Scripting: a value stored earlier, not counted among the writes.
  void seed(std::string key, bool value) { domains_[domain_][std::move(key)] = value; }

  // Inspection. value() is none for an absent key.
  std::optional<bool> value(const std::string& key) const;
  const std::vector<Write>& writes() const { return writes_; }
  const std::vector<std::string>& removedDomains() const { return removedDomains_; }

 private:
  std::string domain_;
  std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>> domains_;
  std::vector<Write> writes_;
  std::vector<std::string> removedDomains_;
};

}  // namespace quillby
