#include "backends/linux/desktop/graphical_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "backends/linux/temp_home.h"

namespace quillby {
namespace {

using GraphicalSession::Names;
using GraphicalSession::Reach;

// A compositor's socket: bound and listening, so that a connect succeeds.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own type
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
  }
  ~ListeningSocket() { ::close(fd_); }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

 private:
  int fd_ = -1;
};

TEST(GraphicalSessionTest, TheWaylandSocketIsANameInTheRuntimeFolderOrAPath) {
  EXPECT_EQ(GraphicalSession::waylandSocketPath(
                {.waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"}),
            "/run/user/1000/wayland-1");
  EXPECT_EQ(GraphicalSession::waylandSocketPath(
                {.waylandDisplay = "/tmp/sock", .runtimeDir = "/run/user/1000"}),
            "/tmp/sock");
  EXPECT_EQ(GraphicalSession::waylandSocketPath({.waylandDisplay = "wayland-1"}), "");
  EXPECT_EQ(GraphicalSession::waylandSocketPath({.runtimeDir = "/run/user/1000"}), "");
}

// A session is there when a display named in the environment answers; one left behind by an
// ended session, or by a terminal multiplexer that outlived it, is not.
TEST(GraphicalSessionTest, ASessionIsThereWhenWhatTheEnvironmentNamesAnswers) {
  const TempHome home;
  const auto runtime = home.outside();
  std::filesystem::create_directories(runtime);
  const ListeningSocket compositor(runtime / "wayland-7");
  std::filesystem::create_directories(runtime / "stale");
  {
    // A socket file whose compositor has gone: it exists, but nobody listens.
    const ListeningSocket gone(runtime / "stale" / "wayland-0");
  }
  // No X server on the machine has a display number this high.
  const std::string noX = ":64999";
  struct Case {
    const char* what;
    Names names;
    Reach expected;
  };
  const Case cases[] = {
      {"nothing named", {.runtimeDir = runtime}, Reach::notNamed},
      {"a compositor that answers",
       {.waylandDisplay = "wayland-7", .runtimeDir = runtime},
       Reach::reachable},
      {"a compositor by its path", {.waylandDisplay = runtime / "wayland-7"}, Reach::reachable},
      {"a compositor that answers, beside a gone X display",
       {.waylandDisplay = "wayland-7", .display = noX, .runtimeDir = runtime},
       Reach::reachable},
      {"a socket left behind",
       {.waylandDisplay = "wayland-0", .runtimeDir = runtime / "stale"},
       Reach::notAnswering},
      {"a compositor's name without a runtime folder",
       {.waylandDisplay = "wayland-7"},
       Reach::notAnswering},
      {"an X display that is gone", {.display = noX}, Reach::notAnswering},
      {"an X display that cannot be parsed", {.display = "not a display"}, Reach::notAnswering},
      {"a platform the user chose", {.qtPlatform = "offscreen"}, Reach::reachable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GraphicalSession::reach(c.names), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quillby
