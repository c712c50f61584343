#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ports/settings.h"

namespace quillby {

// The application's settings in memory, with every write and clear kept for a look.
class SimSettings : public Settings {
 public:
  struct Write {
    std::string key;
    std::string value;
    bool operator==(const Write&) const = default;
  };

  std::optional<std::string> get(std::string_view key) const override;
  void set(std::string_view key, std::string_view value) override;
  void clear() override;

  // Scripting: a value stored earlier, not counted among the writes.
  void seed(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

  const std::vector<Write>& writes() const { return writes_; }
  int clears() const { return clears_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<Write> writes_;
  int clears_ = 0;
};

}  // namespace quillby
