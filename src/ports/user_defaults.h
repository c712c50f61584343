#pragma once

#include <string_view>

namespace quillby {

// The application's own preferences domain.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  // An absent key reads as false.
  virtual bool boolForKey(std::string_view key) const = 0;
  virtual void setBool(std::string_view key, bool value) = 0;
  // Removes every key of the named domain.
  virtual void removePersistentDomain(std::string_view name) = 0;
};

}  // namespace quillby
