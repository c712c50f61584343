// quillby_wl_pointer: a mouse for a Wayland compositor that has none, such as sway on its headless
// backend. It creates a virtual pointer (zwlr_virtual_pointer_v1) and moves and clicks it as told
// on standard input, one command a line:
//   move X Y               the pointer to X, Y of the output, in its logical pixels
//   press|release|click left|right|middle
// Each command is answered with "ok" once the compositor has handled it, or with "error" (and why,
// on standard error) for a line it cannot read; "ready" comes first, once the pointer exists. The
// pointer stays as long as standard input is open: a seat loses its pointer with it, and clients
// close their menus when that happens.
//
// Usage: quillby_wl_pointer WIDTH HEIGHT   (the output's logical size, which moves are taken from)
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "pointer_commands.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    globals.manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void withdraw(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{announce, withdraw};

std::uint32_t now() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<std::uint32_t> extent(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value < 1 || value > 100000) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

class Pointer {
 public:
  Pointer(zwlr_virtual_pointer_v1* pointer, std::uint32_t width, std::uint32_t height)
      : pointer_(pointer), width_(width), height_(height) {}

  // Moves to x, y; an error text when the place is outside the output.
  std::optional<std::string> move(long x, long y) {
    if (x < 0 || y < 0 || x >= static_cast<long>(width_) || y >= static_cast<long>(height_)) {
      return "move wants X and Y within the output";
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, now(), static_cast<std::uint32_t>(x),
                                            static_cast<std::uint32_t>(y), width_, height_);
    zwlr_virtual_pointer_v1_frame(pointer_);
    return std::nullopt;
  }

  void send(std::uint32_t button, wl_pointer_button_state state) {
    zwlr_virtual_pointer_v1_button(pointer_, now(), button, state);
    zwlr_virtual_pointer_v1_frame(pointer_);
  }

 private:
  zwlr_virtual_pointer_v1* pointer_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto width = argc == 3 ? extent(argv[1]) : std::nullopt;
  const auto height = argc == 3 ? extent(argv[2]) : std::nullopt;
  if (!width || !height) {
    std::cerr << "usage: quillby_wl_pointer WIDTH HEIGHT  (commands on standard input)\n";
    return 2;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::cerr << "quillby_wl_pointer: no Wayland display (WAYLAND_DISPLAY)\n";
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.manager) {
    std::cerr << "quillby_wl_pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n";
    return 1;
  }
  Pointer pointer(
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat), *width,
      *height);
  // The seat gains its pointer before the first command is taken.
  wl_display_roundtrip(display);
  PointerHands hands;
  hands.move = [&pointer](long x, long y) { return pointer.move(x, y); };
  hands.button = [&pointer](std::uint32_t button, wl_pointer_button_state state) {
    pointer.send(button, state);
  };
  return servePointerCommands(display, "quillby_wl_pointer", hands);
}
