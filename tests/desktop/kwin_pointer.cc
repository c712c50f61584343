// quillby_kwin_pointer: a mouse for KWin on its virtual backend, which has none, through KWin's
// fake input protocol (org_kde_kwin_fake_input). It moves and clicks as told on standard input,
// one command a line, as quillby_wl_pointer does:
//   move X Y               the pointer to X, Y of the desktop, in its logical pixels
//   press|release|click left|right|middle
// Each command is answered with "ok" once KWin has handled it, or with "error" (and why, on
// standard error) for a line it cannot read; "ready" comes first.
//
// KWin offers the protocol only to a program that a desktop file names, with its absolute path in
// Exec= and X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input.
//
// Usage: quillby_kwin_pointer
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "fake-input-client-protocol.h"
#include "pointer_commands.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;

void announce(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
    fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
  }
}

void withdraw(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{announce, withdraw};

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::cerr << "usage: quillby_kwin_pointer  (commands on standard input)\n";
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::cerr << "quillby_kwin_pointer: no Wayland display (WAYLAND_DISPLAY)\n";
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, nullptr);
  wl_display_roundtrip(display);
  if (!fakeInput) {
    std::cerr << "quillby_kwin_pointer: KWin offers no org_kde_kwin_fake_input (version 3) to this "
                 "program: is there a desktop file that names it?\n";
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fakeInput, "quillby desktop check", "clicks as a person");
  wl_display_roundtrip(display);
  PointerHands hands;
  hands.move = [](long x, long y) -> std::optional<std::string> {
    if (x < 0 || y < 0) return "move wants X and Y on the desktop";
    org_kde_kwin_fake_input_pointer_motion_absolute(
        fakeInput, wl_fixed_from_int(static_cast<int>(x)), wl_fixed_from_int(static_cast<int>(y)));
    return std::nullopt;
  };
  hands.button = [](std::uint32_t button, wl_pointer_button_state state) {
    org_kde_kwin_fake_input_button(fakeInput, button, state);
  };
  return servePointerCommands(display, "quillby_kwin_pointer", hands);
}
