#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// The running application's bundle.
class AppBundle {
 public:
  virtual ~AppBundle() = default;

  virtual std::filesystem::path path() const = 0;
  virtual std::optional<std::string> identifier() const = 0;
  // An entry of the information dictionary, present only when it is text.
  virtual std::optional<std::string> infoString(std::string_view key) const = 0;
  // Where a resource of the bundle lies, none when the bundle has no such resource.
  virtual std::optional<std::filesystem::path> resourcePath(std::string_view name,
                                                            std::string_view extension) const = 0;
};

}  // namespace quillby
