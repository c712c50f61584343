/*
 * Finds out whether a display can be reached by making a trial connection to it. The names taken
 * from the environment go to reach, which tries the Wayland socket first and the X display only if
 * that fails. Each trial connection is closed before its result is returned.
 */
#include "backends/linux/desktop/graphical_session.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quillby::GraphicalSession {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): before any thread
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

Names fromEnvironment() {
  return {.waylandDisplay = variable("WAYLAND_DISPLAY"),
          .display = variable("DISPLAY"),
          .runtimeDir = variable("XDG_RUNTIME_DIR"),
          .qtPlatform = variable("QT_QPA_PLATFORM")};
}

std::string waylandSocketPath(const Names& names) {
  // An empty name stays empty, which waylandAnswers takes as no socket; "wayland-0" under
  // "/run/user/1000" becomes "/run/user/1000/wayland-0".
  if (names.waylandDisplay.empty() || names.waylandDisplay.front() == '/') {
    return names.waylandDisplay;
  }
  if (names.runtimeDir.empty()) return {};
  return names.runtimeDir + "/" + names.waylandDisplay;
}

bool waylandAnswers(const Names& names) {
  const std::string path = waylandSocketPath(names);
  sockaddr_un address{};
  // Equal length is refused too: the copy below brings no terminating zero, so one byte of the
  // zeroed address must remain.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(static_cast<void*>(address.sun_path), path.data(), path.size());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return false;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own type
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);
  const bool answers = ::connect(socket, generic, sizeof(address)) == 0;
  ::close(socket);
  return answers;
}

bool xAnswers(const std::string& display) {
  // Given an empty name, xcb would fall back to DISPLAY itself.
  if (display.empty()) return false;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  // xcb_connect returns a connection object even on failure, so it is released either way.
  xcb_disconnect(connection);
  return answers;
}

Reach reach(const Names& names) {
  // A platform the user chose (offscreen, vnc, ...) is Qt's to judge.
  if (!names.qtPlatform.empty()) return Reach::reachable;
  if (names.waylandDisplay.empty() && names.display.empty()) return Reach::notNamed;
  if (waylandAnswers(names) || xAnswers(names.display)) return Reach::reachable;
  return Reach::notAnswering;
}

}  // namespace quillby::GraphicalSession
