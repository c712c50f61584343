#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/host_check.h"
#include "text/language.h"

// `quillby doctor` on Windows: the facts gathered from the system, and the checks judged from them
// alone.
namespace quillby::WindowsDoctor {

// One HID collection of the dongle.
struct Collection {
  std::string path;
  int usagePage = -1;
  // The collection the protocol runs on (the consumer page).
  bool protocol = false;
};

struct Facts {
  // The dongle's HID collections, as SetupAPI lists them.
  std::vector<Collection> dongle;
  // Another product of the maker is plugged in (its product id), none when not.
  std::optional<int> otherProduct;
  // Opening the protocol collection for reading and writing: none when it opened, else the
  // system's description of the error.
  std::optional<std::string> openError;
  // The open was refused because another program holds the collection (a sharing violation) or
  // access was denied.
  bool heldOrDenied = false;

  // Explorer's taskbar (the Shell_TrayWnd window), whose notification area shows the icon.
  bool taskbar = false;

  // The Run value under HKEY_CURRENT_USER that starts Quillby at login, and what it starts.
  std::string runKey;
  bool runValueExists = false;
  std::string runProgram;
  bool runProgramExists = false;
  // Turned off in Settings > Apps > Startup (or Task Manager's Startup apps).
  bool startupDisabled = false;

  std::string command;                   // this program
  std::optional<std::string> tray;       // the tray application beside it
  std::string installFolder;             // where an installed copy lives
  std::optional<std::string> installed;  // the installed copy, when there is one
};

// The checks in their order: dongle, access, tray, autostart, copy.
std::vector<HostCheck> judge(const Facts& facts, const Language& language = {});

// What this machine has.
Facts gather();

}  // namespace quillby::WindowsDoctor
