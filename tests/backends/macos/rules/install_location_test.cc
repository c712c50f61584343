/*
 * Checks how an app's path, the user's home and a read-only flag together decide which kind of
 * place the app runs from. A table of cases feeds one parameterised test that calls the static
 * classifier, so a new rule can be covered by adding a row. The last test asks which kinds count
 * as temporary, on values built directly rather than from a path.
 */
#include "backends/macos/rules/install_location.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

// One row of the table: the three inputs in the order classify takes them, then the expected
// answer.
struct Case {
  std::string path;
  std::string home;
  bool readOnly;
  InstallLocation::Value expected;
};

class Classify : public testing::TestWithParam<Case> {};

TEST_P(Classify, FirstMatchingRuleWins) {
  const Case& c = GetParam();
  EXPECT_EQ(InstallLocation::classify(c.path, c.home, c.readOnly), c.expected)
      << c.path << " home " << c.home << " read-only " << c.readOnly;
}

// Rows that fit two rules fix their order: a translocated path that is also read-only must answer
// translocated, not readOnlyVolume, and a path inside Applications wins over both. Letter case
// counts, so /applications and apptranslocation fall through to other.
INSTANTIATE_TEST_SUITE_P(
    Paths, Classify,
    testing::Values(
        Case{"/Applications/Quillby.app", "/Users/a", false, InstallLocation::applications},
        Case{"/Applications/Utilities/Quillby.app", "/Users/a", false,
             InstallLocation::applications},
        Case{"/Users/a/Applications/Quillby.app", "/Users/a", false, InstallLocation::applications},
        // Someone else's Applications folder is not this user's.
        Case{"/Users/b/Applications/Quillby.app", "/Users/a", false, InstallLocation::other},
        Case{"/applications/Quillby.app", "/Users/a", false, InstallLocation::other},
        Case{"/Users/a/applications/Quillby.app", "/Users/a", false, InstallLocation::other},
        // The folder itself, or a name that merely starts like it, is not inside it.
        Case{"/Applications", "/Users/a", false, InstallLocation::other},
        Case{"/ApplicationsOld/Quillby.app", "/Users/a", false, InstallLocation::other},
        Case{"/Users/ab/Applications/Quillby.app", "/Users/a", false, InstallLocation::other},
        Case{"/Applications/AppTranslocation/Quillby.app", "/Users/a", true,
             InstallLocation::applications},
        Case{"/private/var/folders/x/AppTranslocation/1234/d/Quillby.app", "/Users/a", true,
             InstallLocation::translocated},
        Case{"/private/var/folders/x/AppTranslocation/1234/d/Quillby.app", "/Users/a", false,
             InstallLocation::translocated},
        Case{"/private/var/folders/x/apptranslocation/Quillby.app", "/Users/a", false,
             InstallLocation::other},
        Case{"/Volumes/Quillby/Quillby.app", "/Users/a", true, InstallLocation::readOnlyVolume},
        Case{"/Users/a/Downloads/Quillby.app", "/Users/a", false, InstallLocation::other},
        // A home Applications folder on a read-only volume still counts as Applications.
        Case{"/Users/a/Applications/Quillby.app", "/Users/a", true,
             InstallLocation::applications}));

// A row's expected value says nothing about this answer, so a new kind of place needs a line here
// too.
TEST(InstallLocation, TemporaryMeansDiskImageOrTranslocated) {
  EXPECT_FALSE(InstallLocation(InstallLocation::applications).isTemporary());
  EXPECT_TRUE(InstallLocation(InstallLocation::readOnlyVolume).isTemporary());
  EXPECT_TRUE(InstallLocation(InstallLocation::translocated).isTemporary());
  EXPECT_FALSE(InstallLocation(InstallLocation::other).isTemporary());
}

}  // namespace
}  // namespace quillby
