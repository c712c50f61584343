#include "install/login_item.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

TEST(LoginMenuState, FollowsTheStatus) {
  EXPECT_EQ(LoginMenuState(LoginItemStatus::enabled), LoginMenuState::on);
  EXPECT_EQ(LoginMenuState(LoginItemStatus::requiresApproval), LoginMenuState::mixed);
  EXPECT_EQ(LoginMenuState(LoginItemStatus::notRegistered), LoginMenuState::off);
  EXPECT_EQ(LoginMenuState(LoginItemStatus::notFound), LoginMenuState::off);
  EXPECT_EQ(LoginMenuState(static_cast<LoginItemStatus>(42)), LoginMenuState::off);
}

TEST(LaunchAtLoginNotice, ErrorWinsThenApproval) {
  using LaunchAtLoginNotice::text;
  const std::string approve = "Approve Quillby in System Settings > General > Login Items.";
  EXPECT_EQ(text(LoginItemStatus::enabled, "boom", {}, approve), "Launch at login failed: boom");
  EXPECT_EQ(text(LoginItemStatus::requiresApproval, "", {}, approve), "Launch at login failed: ");
  EXPECT_EQ(text(LoginItemStatus::requiresApproval, std::nullopt, {}, approve), approve);
  EXPECT_EQ(text(LoginItemStatus::notFound, std::nullopt, {}, approve), std::nullopt);
  EXPECT_EQ(text(LoginItemStatus::enabled, std::nullopt, {}, approve), std::nullopt);
}

TEST(LaunchAtLoginNotice, WithoutThePlatformsWordsAsksForApprovalPlainly) {
  using LaunchAtLoginNotice::text;
  EXPECT_EQ(text(LoginItemStatus::requiresApproval, std::nullopt),
            "Launch at login needs your approval.");
  EXPECT_EQ(text(LoginItemStatus::requiresApproval, "boom"), "Launch at login failed: boom");
}

}  // namespace
}  // namespace quillby
