/*
 * Checks two answers of the Mac's install rules: whether a path counts as installed, temporary or
 * elsewhere, and which folder to install into. The rows run through one parameterised test with
 * the home fixed at /Users/a, so a path under /Users/b belongs to somebody else.
 */
#include "backends/macos/rules/mac_install_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

using Place = InstallRules::Place;

struct Case {
  std::string path;
  bool readOnly;
  Place expected;
};

class MacInstallRulesPlaces : public testing::TestWithParam<Case> {};

TEST_P(MacInstallRulesPlaces, ApplicationsFoldersAreInstalledDiskImagesAndTranslocationTemporary) {
  const Case& c = GetParam();
  EXPECT_EQ(MacInstallRules().classify(c.path, "/Users/a", c.readOnly), c.expected)
      << c.path << " read-only " << c.readOnly;
}

// The read-only flag does not decide alone: the Utilities row has it set and is still installed,
// while the translocated row has it clear and is temporary.
INSTANTIATE_TEST_SUITE_P(
    Paths, MacInstallRulesPlaces,
    testing::Values(Case{"/Applications/Quillby.app", false, Place::installed},
                    Case{"/Applications/Utilities/Quillby.app", true, Place::installed},
                    Case{"/Users/a/Applications/Quillby.app", false, Place::installed},
                    Case{"/Applications/AppTranslocation/Quillby.app", true, Place::installed},
                    Case{"/Volumes/Quillby/Quillby.app", true, Place::temporary},
                    Case{"/private/var/folders/x/AppTranslocation/1234/d/Quillby.app", false,
                         Place::temporary},
                    Case{"/Users/a/Downloads/Quillby.app", false, Place::elsewhere},
                    Case{"/Users/b/Applications/Quillby.app", false, Place::elsewhere},
                    Case{"/applications/Quillby.app", false, Place::elsewhere}));

// Two different homes must give the same folder, which shows that the argument does not steer the
// answer.
TEST(MacInstallRules, InstallsIntoTheSystemApplicationsFolderWhateverTheHome) {
  const MacInstallRules rules;
  EXPECT_EQ(rules.installFolder("/Users/a"), "/Applications");
  EXPECT_EQ(rules.installFolder("/Users/b"), "/Applications");
}

}  // namespace
}  // namespace quillby
