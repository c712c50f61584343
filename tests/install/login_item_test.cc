#include "install/login_item.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(text(LoginItemStatus::enabled, "boom"), "Launch at login failed: boom");
  EXPECT_EQ(text(LoginItemStatus::requiresApproval, ""), "Launch at login failed: ");
  EXPECT_EQ(text(LoginItemStatus::requiresApproval, std::nullopt),
            "Approve Quillby in System Settings > General > Login Items.");
  EXPECT_EQ(text(LoginItemStatus::notFound, std::nullopt), std::nullopt);
  EXPECT_EQ(text(LoginItemStatus::enabled, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quillby
