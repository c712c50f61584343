/*
 * Finds out whether Quillby can work on this computer, in two steps. gather() does all the asking,
 * of the HID devices, the registry, the taskbar and the file system, and stores the answers in one
 * Facts. judge() then turns these into checks with a verdict, a summary and, where something is
 * wrong, a fix. It reads nothing but the Facts, so the same facts and language give the same
 * report. Several checks depend on fields that are filled only when an earlier question had an
 * answer.
 */
#include "backends/windows/windows_doctor.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "backends/windows/hid_collections.h"
#include "backends/windows/known_folders.h"
#include "backends/windows/wide_text.h"
#include "protocol/proto.h"

namespace quillby::WindowsDoctor {
namespace {

using Verdict = HostCheck::Verdict;

// The same keys and value name as StartupEntry's runKey, approvedKey and valueName, here as wide
// text; a change to one set must be made in the other.
constexpr const wchar_t* runKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* startupApprovedPath =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* runValueName = L"Quillby";

// At least four digits, padded with zeros: 12 gives "000c". A larger value gets more digits, which
// the 16 characters have room for.
std::string hex4(int value) {
  std::array<char, 16> text{};
  if (std::snprintf(text.data(), text.size(), "%04x", value) < 0) return {};
  return text.data();
}

// Returns the first protocol collection, or null without one. The pointer leads into facts.dongle,
// so it holds only while that vector is left unchanged.
const Collection* protocolCollection(const Facts& facts) {
  const auto found = std::find_if(facts.dongle.begin(), facts.dongle.end(),
                                  [](const Collection& collection) { return collection.protocol; });
  return found == facts.dongle.end() ? nullptr : &*found;
}

std::string collectionText(const Collection& collection, const Language& language) {
  // TRANSLATORS: a HID collection of the dongle and its usage page: "\\?\hid#... (usage page
  // 0x000c)".
  return language.text("%s (usage page %s)", {collection.path, "0x" + hex4(collection.usagePage)});
}

// Tells three cases apart: no collection of the dongle at all, collections but none for the
// protocol, and a usable one. Only the first two set a verdict; the last keeps the one the check
// starts with.
HostCheck dongleCheck(const Facts& facts, const Language& language) {
  HostCheck check{.name = "dongle", .title = language.text("Dongle"), .needed = true};
  const Collection* protocol = protocolCollection(facts);
  if (facts.dongle.empty()) {
    check.verdict = Verdict::failed;
    check.summary = language.text("no Loop120 dongle found");
    // Explains why a device that is plugged in does not count; once a collection of the dongle
    // itself is found, the other product is not mentioned.
    if (facts.otherProduct) {
      check.details.push_back(
          language.text("A Shokz device (product id %s) is plugged in, but it is not a Loop120 "
                        "dongle.",
                        {"0x" + hex4(*facts.otherProduct)}));
    }
    check.fix = language.text("Plug the Loop120 dongle into a USB port.");
    return check;
  }
  if (protocol == nullptr) {
    check.verdict = Verdict::failed;
    check.summary =
        language.text("the dongle is plugged in, but its control interface is not there");
    for (const auto& other : facts.dongle) {
      check.details.push_back(language.text("Found %s", {collectionText(other, language)}));
    }
    check.fix = language.text("Unplug the dongle and plug it in again.");
    return check;
  }
  check.summary = collectionText(*protocol, language);
  for (const auto& other : facts.dongle) {
    // Compares addresses, not contents: protocol points into the vector this loop walks, so
    // exactly that element is left out.
    if (&other == protocol) continue;
    check.details.push_back(language.text("Also %s, not used", {collectionText(other, language)}));
  }
  return check;
}

HostCheck accessCheck(const Facts& facts, const Language& language) {
  HostCheck check{.name = "access", .title = language.text("Access"), .needed = true};
  const Collection* protocol = protocolCollection(facts);
  // Not a failure here: dongleCheck already reports the missing collection, and one cause should
  // not fail two checks.
  if (protocol == nullptr) {
    check.summary = language.text("nothing to install: Windows lets every user open the dongle");
    check.details.push_back(
        language.text("Access to the dongle is checked once it is plugged in."));
    return check;
  }
  // gatherDongle() sets openError only when opening the protocol collection failed, so with a
  // collection present, no error means that it opened.
  if (!facts.openError) {
    check.summary = language.text("this user can read and write %s", {protocol->path});
    return check;
  }
  check.verdict = Verdict::failed;
  check.summary = language.text("cannot open %s for reading and writing (%s)",
                                {protocol->path, *facts.openError});
  // A dongle that is held or denied calls for closing the other program first; after other errors,
  // only plugging it in again is suggested.
  check.fix = facts.heldOrDenied
                  ? language.text(
                        "Close the program that holds the dongle (the headset maker's app, a "
                        "browser tab using it), then unplug the dongle and plug it in again.")
                  : language.text("Unplug the dongle and plug it in again.");
  return check;
}

// Without a taskbar this is only a warning, and the check is not marked as needed, unlike those
// for the dongle and access to it.
HostCheck trayCheck(const Facts& facts, const Language& language) {
  HostCheck check{.name = "tray", .title = language.text("Tray")};
  if (facts.taskbar) {
    check.summary = language.text("Explorer's taskbar is there, with its notification area");
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary = language.text("no taskbar: Explorer is not running in this session");
  check.fix = language.text("Sign in to Windows and run the tray application there.");
  return check;
}

// The order matters. Without a Run value the other startup facts were never gathered, and an entry
// the user turned off counts as off even if its program is gone. Off is a choice, so neither case
// is a warning; only an active entry whose program is missing is.
HostCheck autostartCheck(const Facts& facts, const Language& language) {
  HostCheck check{.name = "autostart", .title = language.text("Launch at login")};
  const std::string& entry = facts.runKey;
  if (!facts.runValueExists) {
    check.summary = language.text("off (no %s)", {entry});
    return check;
  }
  if (facts.startupDisabled) {
    check.summary = language.text("off (%s is turned off)", {entry});
    check.details.push_back(language.text("Quillby is turned off in Settings > Apps > Startup."));
    return check;
  }
  if (facts.runProgramExists) {
    check.summary = language.text("on: %s starts %s", {entry, facts.runProgram});
    return check;
  }
  check.verdict = Verdict::warning;
  check.summary =
      facts.runProgram.empty()
          ? language.text("%s starts nothing, which is not there", {entry})
          : language.text("%s starts %s, which is not there", {entry, facts.runProgram});
  check.fix = language.text(
      "Turn Launch at login off and on again in Quillby's menu, or remove %s.", {entry});
  return check;
}

// Warns only when the tray application is missing beside this program. Whether a copy is installed
// is a detail either way, since running from elsewhere is allowed.
HostCheck copyCheck(const Facts& facts, const Language& language) {
  HostCheck check{.name = "copy", .title = language.text("This copy")};
  check.summary = facts.command;
  if (facts.tray) {
    check.details.push_back(language.text("Tray application: %s", {*facts.tray}));
  } else {
    check.verdict = Verdict::warning;
    check.details.push_back(
        language.text("No tray application goes with it: %s with no command cannot start the tray.",
                      {"`quillby`"}));
    check.fix = language.text("Reinstall Quillby: the package, or %s and %s side by side.",
                              {"quillby.exe", "quillby-tray.exe"});
  }
  if (facts.installed) {
    check.details.push_back(language.text("Installed: %s", {*facts.installed}));
  } else {
    // TRANSLATORS: %s is the folder where an installed copy lives.
    check.details.push_back(language.text("Not installed: no copy in %s.", {facts.installFolder}));
  }
  return check;
}

// A text value of the user's registry; none when it is not there.
std::optional<std::wstring> userValue(const wchar_t* key, const wchar_t* name) {
  // The first call passes no buffer and only learns the size, which the registry counts in bytes,
  // not characters.
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                   nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // One character more than reported. For 18 bytes, eight characters and their NUL, the string
  // gets 10 characters, and the second call is told 20 bytes.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                   value.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // Cuts the string at its first NUL; otherwise the terminator and the spare character would stay
  // part of the path and spoil later comparisons and file checks.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

// The program a command line starts: its first word, quoted or not.
std::wstring programOf(const std::wstring& commandLine) {
  // In "C:\a b.exe" -x the closing quote is at 11, so 10 characters are taken from 1 on: C:\a
  // b.exe. Without a closing quote the rest is taken, and without quotes everything up to the
  // first blank.
  if (!commandLine.empty() && commandLine.front() == L'"') {
    const auto end = commandLine.find(L'"', 1);
    return commandLine.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
  }
  return commandLine.substr(0, commandLine.find(L' '));
}

// Settings > Apps > Startup keeps a binary value whose first byte is even when the entry runs
// (2, 6) and odd when the user turned it off (3, 7).
bool startupTurnedOff() {
  std::array<BYTE, 12> value{};
  // Goes in as the buffer's size and comes back as the value's. A value that is missing, empty, of
  // another type or longer than 12 bytes leaves the entry counted as on.
  DWORD size = value.size();
  if (RegGetValueW(HKEY_CURRENT_USER, startupApprovedPath, runValueName, RRF_RT_REG_BINARY, nullptr,
                   value.data(), &size) != ERROR_SUCCESS ||
      size == 0) {
    return false;
  }
  return (value[0] & 1U) != 0;
}

// First lists the dongle's collections, then tries to open the one for the protocol. The list must
// be complete before protocolCollection() is asked, as adding to the vector could move what its
// pointer leads to.
void gatherDongle(Facts& facts) {
  for (const auto& path : HidCollections::present()) {
    const auto record = HidCollections::identify(path);
    if (!record || record->vendor != Proto::vendorID) continue;
    const int usagePage = static_cast<int>(record->usagePage.value_or(-1));
    // Another product of the same vendor never joins facts.dongle; at most its id is kept, for
    // dongleCheck() to name.
    if (record->product != Proto::productID) {
      if (usagePage == Proto::usagePage) facts.otherProduct = static_cast<int>(*record->product);
      continue;
    }
    facts.dongle.push_back({record->path, usagePage, usagePage == Proto::usagePage});
  }
  const Collection* protocol = protocolCollection(facts);
  if (protocol == nullptr) return;
  // Only a trial of the access the protocol needs: nothing is read or written, and the handle is
  // closed at once. Sharing both ways lets it succeed beside another program that shares the
  // device as well.
  HANDLE handle = CreateFileW(widen(protocol->path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Read before anything else, since systemMessage() makes Windows calls of its own that can
    // replace the last error.
    const DWORD error = GetLastError();
    facts.openError = systemMessage(error);
    facts.heldOrDenied = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
    return;
  }
  CloseHandle(handle);
}

}  // namespace

// The order in the list is the order of the checks in the result.
std::vector<HostCheck> judge(const Facts& facts, const Language& language) {
  return {dongleCheck(facts, language), accessCheck(facts, language), trayCheck(facts, language),
          autostartCheck(facts, language), copyCheck(facts, language)};
}

Facts gather() {
  Facts facts;
  gatherDongle(facts);
  // Shell_TrayWnd is the window class of Explorer's taskbar.
  facts.taskbar = FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;

  facts.runKey = "HKCU\\" + narrow(runKeyPath) + "\\" + narrow(runValueName);
  // Without a Run value, the facts about its program and the user's switch keep their initial
  // values; autostartCheck() returns before it looks at them.
  if (const auto run = userValue(runKeyPath, runValueName)) {
    facts.runValueExists = true;
    const auto program = programOf(*run);
    facts.runProgram = narrow(program);
    std::error_code error;
    // An empty name is ruled out first, and the error code turns a path that cannot be examined
    // into a missing one instead of an exception.
    facts.runProgramExists = !program.empty() && std::filesystem::exists(program, error);
    facts.startupDisabled = startupTurnedOff();
  }

  const auto command = KnownFolders::runningExecutable();
  facts.command = narrow(command.wstring());
  std::error_code error;
  const auto tray = command.parent_path() / L"quillby-tray.exe";
  if (std::filesystem::exists(tray, error)) facts.tray = narrow(tray.wstring());
  // Must stay the folder that WindowsInstallRules::installFolder() gives, or an installed copy
  // would be reported as not installed.
  const auto folder = KnownFolders::localAppData() / L"Programs" / L"Quillby";
  facts.installFolder = narrow(folder.wstring());
  if (std::filesystem::exists(folder / L"quillby.exe", error)) {
    facts.installed = narrow((folder / L"quillby.exe").wstring());
  }
  return facts;
}

}  // namespace quillby::WindowsDoctor
