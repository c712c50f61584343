#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// The application's own settings: a store, named after the application, of short texts by key,
// kept across runs.
class Settings {
 public:
  virtual ~Settings() = default;

  // None for a key never set, or set before the last clear().
  virtual std::optional<std::string> get(std::string_view key) const = 0;
  // Kept at once, so that a copy started next reads it.
  virtual void set(std::string_view key, std::string_view value) = 0;
  // Forgets every key; the store itself goes.
  virtual void clear() = 0;
};

// A yes-or-no setting; an absent one reads as no.
inline bool flag(const Settings& settings, std::string_view key) {
  return settings.get(key) == "true";
}
inline void setFlag(Settings& settings, std::string_view key, bool value) {
  settings.set(key, value ? "true" : "false");
}

}  // namespace quillby
