/*
 * Presents values held in memory as an application bundle. Setters change what the AppBundle
 * methods report from the next call on, and nothing is looked up on disk. Path and identifier
 * start with usable defaults, while text entries and resources start empty.
 */
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "ports/app_bundle.h"

namespace quillby {

// A bundle described by the test: where it lies, its identifier, its text entries and resources.
class SimAppBundle : public AppBundle {
 public:
  explicit SimAppBundle(std::filesystem::path path = "/Applications/Quillby.app",
                        std::optional<std::string> identifier = "local.quillby")
      : path_(std::move(path)), identifier_(std::move(identifier)) {}

  std::filesystem::path path() const override { return path_; }
  std::optional<std::string> identifier() const override { return identifier_; }
  std::optional<std::string> infoString(std::string_view key) const override;
  std::optional<std::filesystem::path> resourcePath(std::string_view name,
                                                    std::string_view extension) const override;

  // Scripting. A none value removes the entry or resource.
  void setPath(std::filesystem::path path) { path_ = std::move(path); }
  // None makes the bundle report no identifier, unlike the constructor's default.
  void setIdentifier(std::optional<std::string> identifier) { identifier_ = std::move(identifier); }
  void setInfoString(const std::string& key, std::optional<std::string> value);
  void setResource(const std::string& name, const std::string& extension,
                   std::optional<std::filesystem::path> location);

 private:
  std::filesystem::path path_;
  std::optional<std::string> identifier_;
  // std::less<> lets find() take a string_view directly, without a std::string made for the
  // lookup.
  std::map<std::string, std::string, std::less<>> info_;
  // Keyed by name and extension joined with a dot, not by the location.
  std::map<std::string, std::filesystem::path, std::less<>> resources_;
};

}  // namespace quillby
