/*
 * Runs InfoWindows against simulated backends and reads back what they recorded. The fixture hands
 * it one Platform made of shared simulations, so a test first sets versions or license text on the
 * identity, then calls showAbout or showLicense, then inspects the panel, the windows and the
 * activation count. The about options are worked out anew at each call, while the license window
 * is made once and shown again later.
 */
#include "info/info_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "backends/sim/sim_about_panel.h"
#include "backends/sim/sim_app_identity.h"
#include "backends/sim/sim_application.h"
#include "backends/sim/sim_text_windows.h"

namespace quillby {
namespace {

const std::string fallback =
    "The license text is missing from this copy of the app.\n\n"
    "Copyright \xC2\xA9 2026 the Quillby developers.";

class InfoWindowsTest : public testing::Test {
 protected:
  std::shared_ptr<SimApplication> application = std::make_shared<SimApplication>();
  std::shared_ptr<SimAppIdentity> identity = std::make_shared<SimAppIdentity>();
  std::shared_ptr<SimAboutPanel> aboutPanel = std::make_shared<SimAboutPanel>();
  std::shared_ptr<SimTextWindows> windows = std::make_shared<SimTextWindows>();
  // Members are initialised in the order of their declaration, and this lambda runs at once and
  // reads the four pointers above. Moving info ahead of them would hand it a platform built from
  // pointers that do not exist yet.
  InfoWindows info{[this] {
    Platform platform;
    platform.application = application;
    platform.identity = identity;
    platform.aboutPanel = aboutPanel;
    platform.textWindows = windows;
    return platform;
  }()};
};

TEST(InfoWindowsCredits, ThreeParagraphsOf211Bytes) {
  const std::string credits(InfoWindows::credits);
  // The size counts bytes, not characters: paragraphs of 80, 64 and 63 bytes plus two blank-line
  // breaks of 2 bytes make 211. The ellipsis alone takes 3 of the 64.
  EXPECT_EQ(credits.size(), 211u);
  EXPECT_EQ(credits,
            "Shows the battery of a Shokz headset connected through the Loop120 USB-C dongle."
            "\n\nTo read the license text, choose License\xE2\x80\xA6 in the Quillby menu.\n\n"
            "Independent software: not affiliated with or endorsed by Shokz.");
}

// The first two fields are what the bundle reports, where nullopt means the value is absent. The
// last two are what the panel must receive, where an absent value has become an empty string.
struct VersionCase {
  std::optional<std::string> shortVersion;
  std::optional<std::string> build;
  std::string applicationVersion;
  std::string version;
};

class AboutVersions : public InfoWindowsTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(AboutVersions, PassesExactlyCreditsAndBothVersions) {
  const auto& c = GetParam();
  identity->setVersion(c.shortVersion);
  identity->setBuild(c.build);

  info.showAbout();

  EXPECT_EQ(application->activations(), 1);
  const AboutOptions expected{.credits = {.text = std::string(InfoWindows::credits),
                                          .font = Font::system(11),
                                          .alignment = AboutCredits::Alignment::centred},
                              .applicationVersion = c.applicationVersion,
                              .version = c.version};
  EXPECT_THAT(aboutPanel->shown(), testing::ElementsAre(expected));
}

// A build equal to the short version is left blank, so 1.2 with 1.2 gives an empty version, while
// 1.2 with 7 gives 7. A build is still passed on when the short version is missing.
INSTANTIATE_TEST_SUITE_P(
    Bundles, AboutVersions,
    testing::Values(VersionCase{"1.2", "1.2", "1.2", ""}, VersionCase{"1.2", "7", "1.2", "7"},
                    VersionCase{"1.2", std::nullopt, "1.2", ""},
                    VersionCase{std::nullopt, "7", "", "7"},
                    VersionCase{std::nullopt, std::nullopt, "", ""},
                    // Exact comparison: a build that only looks alike is still shown.
                    VersionCase{"1.2", "1.2.0", "1.2", "1.2.0"}));

TEST_F(InfoWindowsTest, AboutIsRebuiltAtEachCall) {
  identity->setVersion("1.2");
  info.showAbout();
  identity->setBuild("8");
  info.showAbout();
  ASSERT_EQ(aboutPanel->shown().size(), 2u);
  EXPECT_EQ(aboutPanel->shown()[0].version, "");
  EXPECT_EQ(aboutPanel->shown()[1].version, "8");
}

TEST_F(InfoWindowsTest, LicenseWindowShowsTheCopysLicenseInAPlainReadOnlyWindow) {
  identity->setLicenseText("MIT License\n\nCopyright \xC2\xA9 2026\n");

  info.showLicense();

  ASSERT_EQ(windows->made().size(), 1u);
  const auto& window = *windows->made()[0];
  const TextWindowSettings expected{.title = "Quillby License",
                                    .text = "MIT License\n\nCopyright \xC2\xA9 2026\n",
                                    .width = 600,
                                    .height = 480,
                                    .closable = true,
                                    .resizable = true};
  EXPECT_EQ(window.settings(), expected);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(application->activations(), 1);
}

// The second text is set while the window is closed, yet the same window comes back with the first
// one. Showing it again still activates the application, hence two activations for one window.
TEST_F(InfoWindowsTest, LicenseWindowIsMadeOnceAndKeepsItsFirstText) {
  identity->setLicenseText("first");
  info.showLicense();
  windows->made()[0]->close();
  identity->setLicenseText("second");

  info.showLicense();

  ASSERT_EQ(windows->made().size(), 1u);
  const auto& window = *windows->made()[0];
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.timesShown(), 2);
  EXPECT_EQ(window.settings().text, "first");
  EXPECT_EQ(application->activations(), 2);
}

struct LicenseCase {
  std::string name;
  std::optional<std::string> text;
};

class LicenseFallback : public InfoWindowsTest, public testing::WithParamInterface<LicenseCase> {};

TEST_P(LicenseFallback, ACopyWithoutAUsableLicenseShowsTheFallbackText) {
  identity->setLicenseText(GetParam().text);

  info.showLicense();

  ASSERT_EQ(windows->made().size(), 1u);
  EXPECT_EQ(windows->made()[0]->settings().text, fallback);
  EXPECT_TRUE(windows->made()[0]->isVisible());
}

// The last two texts are malformed UTF-8: a lone A9 byte, and the first two bytes of a three-byte
// ellipsis. One bad sequence replaces the whole text with the fallback, not just the broken part.
INSTANTIATE_TEST_SUITE_P(Texts, LicenseFallback,
                         testing::Values(LicenseCase{"None", std::nullopt},
                                         LicenseCase{"Empty", ""},
                                         LicenseCase{"Latin1", "Copyright \xA9 2026"},
                                         LicenseCase{"CutSequence", "License\xE2\x80"}),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace quillby
