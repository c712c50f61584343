/*
 * Pins two mappings from the autostart state: one to a menu item's check mark, the other to an
 * optional notice text, in which an error outranks a pending approval.
 */
#include "install/login_item.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

TEST(LoginCheckMark, FollowsTheState) {
  EXPECT_EQ(loginCheckMark(AutostartState::on), MenuItemState::on);
  EXPECT_EQ(loginCheckMark(AutostartState::waitingForApproval), MenuItemState::mixed);
  EXPECT_EQ(loginCheckMark(AutostartState::off), MenuItemState::off);
  // No state tested above has the value 42, so this pins the fallback: a value outside the known
  // states shows as off.
  EXPECT_EQ(loginCheckMark(static_cast<AutostartState>(42)), MenuItemState::off);
}

TEST(LaunchAtLoginNotice, ErrorWinsThenApproval) {
  using LaunchAtLoginNotice::text;
  const std::string approve = "Approve Quillby in System Settings > General > Login Items.";
  EXPECT_EQ(text(AutostartState::on, "boom", {}, approve), "Launch at login failed: boom");
  // An empty error is still an error: whether the optional holds a string decides, not the
  // string's length, so the approval text loses here too.
  EXPECT_EQ(text(AutostartState::waitingForApproval, "", {}, approve), "Launch at login failed: ");
  EXPECT_EQ(text(AutostartState::waitingForApproval, std::nullopt, {}, approve), approve);
  EXPECT_EQ(text(AutostartState::off, std::nullopt, {}, approve), std::nullopt);
  EXPECT_EQ(text(AutostartState::on, std::nullopt, {}, approve), std::nullopt);
}

TEST(LaunchAtLoginNotice, WithoutThePlatformsWordsAsksForApprovalPlainly) {
  using LaunchAtLoginNotice::text;
  EXPECT_EQ(text(AutostartState::waitingForApproval, std::nullopt),
            "Launch at login needs your approval.");
  EXPECT_EQ(text(AutostartState::waitingForApproval, "boom"), "Launch at login failed: boom");
}

}  // namespace
}  // namespace quillby
