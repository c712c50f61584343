#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillby {

// Who the running application is, and where its files lie.
class AppIdentity {
 public:
  virtual ~AppIdentity() = default;

  // The running copy: what installing copies and uninstalling removes.
  virtual std::filesystem::path path() const = 0;
  // How the platform tells this application's running copies from others'; none without one.
  virtual std::optional<std::string> identifier() const = 0;
  // The version a user sees ("0.1.0"), and the build that made it; none when unknown.
  virtual std::optional<std::string> version() const = 0;
  virtual std::optional<std::string> build() const = 0;
  // The text of the license this copy is given under; none when this copy carries none.
  virtual std::optional<std::string> licenseText() const = 0;
};

}  // namespace quillby
