#pragma once

#include <filesystem>

#include "ports/install_rules.h"

namespace quillby {

// The Mac's rules: installed copies live in an Applications folder (the system's, or the one in
// the user's home), the move goes to the system's /Applications, and a copy on a read-only disk
// image or in a translocated path is temporary. The words are the Mac's.
class MacInstallRules : public InstallRules {
 public:
  Place classify(const std::filesystem::path& copy, const std::filesystem::path& home,
                 bool onReadOnlyVolume) const override;
  std::filesystem::path installFolder(const std::filesystem::path& home) const override;
  // None: a Mac bundle carries everything it needs.
  std::vector<Companion> companions(const std::filesystem::path& copy,
                                    const std::filesystem::path& home) const override;
  const Words& words() const override;
};

}  // namespace quillby
