#pragma once

#include <string>
#include <vector>

namespace quillby {

// One finding of `quillby doctor`: what the host has of what Quillby needs, in plain words.
struct HostCheck {
  enum class Verdict {
    ok,
    // Works, but not as well as it could (no tray host, launch at login off).
    warning,
    failed,
  };

  // A key that stays the same from release to release, for scripts ("dongle", "access", ...).
  std::string name;
  // The check's title ("Dongle").
  std::string title;
  Verdict verdict = Verdict::ok;
  // The plain verdict: what was found.
  std::string summary;
  // More of what was found, a line each.
  std::vector<std::string> details;
  // The exact command or step that fixes it; empty when nothing needs doing.
  std::string fix;
  // Whether reading the battery needs this: a failure of one makes the doctor exit 1.
  bool needed = false;

  friend bool operator==(const HostCheck&, const HostCheck&) = default;
};

}  // namespace quillby
