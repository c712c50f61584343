/*
 * Keeps an application's identity in memory and hands out copies of it. Path and identifier come
 * from the constructor, while version, build and license text are nullopt until a setter gives
 * them. Nothing is checked or read from disk: what was set last is what the next query returns.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "ports/app_identity.h"

namespace quillby {

// An application described by the test or scenario: where the copy lies, its identifier, version,
// build and license text.
class SimAppIdentity : public AppIdentity {
 public:
  explicit SimAppIdentity(std::filesystem::path path = "/Applications/Quillby.app",
                          std::optional<std::string> identifier = "local.quillby")
      : path_(std::move(path)), identifier_(std::move(identifier)) {}

  std::filesystem::path path() const override { return path_; }
  std::optional<std::string> identifier() const override { return identifier_; }
  std::optional<std::string> version() const override { return version_; }
  std::optional<std::string> build() const override { return build_; }
  std::optional<std::string> licenseText() const override { return licenseText_; }

  // Scripting; none removes what was there.
  void setPath(std::filesystem::path path) { path_ = std::move(path); }
  // The constructor fills in an identifier by default, so passing nullopt, here or there, is how
  // to describe a copy that has none.
  void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }
  void setVersion(std::optional<std::string> version) { version_ = std::move(version); }
  void setBuild(std::optional<std::string> build) { build_ = std::move(build); }
  void setLicenseText(std::optional<std::string> text) { licenseText_ = std::move(text); }

 private:
  std::filesystem::path path_;
  std::optional<std::string> identifier_;
  std::optional<std::string> version_;
  std::optional<std::string> build_;
  std::optional<std::string> licenseText_;
};

}  // namespace quillby
