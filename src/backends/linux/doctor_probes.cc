/*
 * Gathers the facts for a diagnosis of this host from udev, the session bus, the X server, the
 * file system and /proc. gather hands one Facts to four helpers in turn, which call the probes
 * with this process's user and environment and copy the answers into fields of their own. A probe
 * that cannot get its answer gives an empty optional, false or an empty list, so the ones after it
 * still run. Handles from C libraries are released within the probe that took them.
 */
#include "backends/linux/doctor_probes.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "backends/linux/file_contents.h"
#include "backends/linux/hidraw_node.h"
#include "backends/linux/linux_app_identity.h"
#include "backends/linux/rules/desktop_entry.h"
#include "backends/linux/rules/program_files.h"
#include "backends/linux/xdg_paths.h"
#include "protocol/proto.h"

namespace quillby::DoctorProbes {
namespace {

namespace fs = std::filesystem;

// One overload for each libudev type lets a single deleter serve all three pointers, each dropping
// its reference through the matching unref call.
struct UdevRelease {
  void operator()(udev* context) const { udev_unref(context); }
  void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
  void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPointer = std::unique_ptr<T, UdevRelease>;

bool hasTag(udev_device* node, const char* tag) {
  if (udev_device_has_tag(node, tag) > 0) return true;
  // As a property too, for a database that lists tags that way.
  const std::string marked = std::string(":") + tag + ":";
  // The lists have a colon on both sides of each tag, as in ":seat:uaccess:", so searching for
  // ":uaccess:" cannot match a longer tag that merely contains the word.
  return std::ranges::any_of(std::array{"TAGS", "CURRENT_TAGS"}, [&](const char* property) {
    const char* value = udev_device_get_property_value(node, property);
    return value != nullptr && std::string_view(value).find(marked) != std::string_view::npos;
  });
}

std::string errorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

using Bus = std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)>;

// Returns an empty pointer when no connection can be made. The timeout set before returning is in
// microseconds, so a method call gives up after two seconds.
Bus openSessionBus(const std::string& address) {
  sd_bus* bus = nullptr;
  if (address.empty()) {
    if (sd_bus_open_user(&bus) < 0) return {nullptr, sd_bus_flush_close_unref};
  } else {
    if (sd_bus_new(&bus) < 0) return {nullptr, sd_bus_flush_close_unref};
    // Address and client role must be set before the start. The role makes sd-bus send the Hello
    // that a message bus expects before any other call.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
      // Nothing owns the raw pointer yet, so it must be released by hand on this path.
      sd_bus_flush_close_unref(bus);
      return {nullptr, sd_bus_flush_close_unref};
    }
  }
  // A bus that hangs must not hang the doctor.
  sd_bus_set_method_call_timeout(bus, 2'000'000);
  return {bus, sd_bus_flush_close_unref};
}

// Asks the bus itself whether somebody holds the name now. A call that fails or times out counts
// as no owner.
bool nameHasOwner(sd_bus* bus, const char* name) {
  sd_bus_error error{};  // SD_BUS_ERROR_NULL, a C compound literal
  sd_bus_message* reply = nullptr;
  // sd-bus stores a "b" value as an int, so reading it into a bool would write past the variable.
  int owned = 0;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", name) >= 0) {
    if (sd_bus_message_read(reply, "b", &owned) < 0) owned = 0;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return owned != 0;
}

// Whether the bus could start a service for this name on demand, running or not. A failed call
// counts as no.
bool activatable(sd_bus* bus, const char* name) {
  sd_bus_error error{};  // SD_BUS_ERROR_NULL
  sd_bus_message* reply = nullptr;
  bool found = false;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ListActivatableNames", &error, &reply, "") >= 0) {
    char** names = nullptr;
    if (sd_bus_message_read_strv(reply, &names) >= 0 && names != nullptr) {
      // The loop goes on after a match because every string in the list has to be freed, not just
      // those before the name.
      for (char** each = names; *each != nullptr; ++each) {
        found = found || std::strcmp(*each, name) == 0;
        // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): sd-bus allocates the list with malloc
        std::free(*each);
      }
      std::free(static_cast<void*>(names));  // NOLINT(cppcoreguidelines-no-malloc): as above
    }
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return found;
}

// An empty variable counts as unset. WAYLAND_DISPLAY is asked before DISPLAY because a Wayland
// session with Xwayland sets both and would otherwise be taken for X11.
std::string sessionType() {
  if (const char* type = std::getenv("XDG_SESSION_TYPE"); type != nullptr && *type != '\0') {
    return type;
  }
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY");
      wayland != nullptr && *wayland != '\0') {
    return "wayland";
  }
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
    return "x11";
  }
  return {};
}

// A std::string must not be built from null, so an unset variable becomes an empty text and looks
// the same as one set to nothing.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

}  // namespace

// If udev cannot be reached the scan is empty, just as when nothing is plugged in.
DongleScan scanDongle() {
  DongleScan scan;
  const UdevPointer<udev> context(udev_new());
  if (!context) return scan;
  const UdevPointer<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
  if (!enumeration) return scan;
  udev_enumerate_add_match_subsystem(enumeration.get(), "hidraw");
  udev_enumerate_scan_devices(enumeration.get());
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
    const UdevPointer<udev_device> node(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    // A device can be unplugged between the listing and this lookup.
    if (!node) continue;
    const auto record = describeHidraw(node.get());
    if (!record || record->vendor != Proto::vendorID) continue;
    if (record->product != Proto::productID) {
      // With several such products the last one listed is kept; a record without a product number
      // is passed over.
      if (record->product) scan.otherProduct = static_cast<int>(*record->product);
      continue;
    }
    // Nodes with another usage page, or none, are kept too, with the comparison false, so callers
    // must pick the node they want.
    scan.nodes.push_back({record->path, usbInterfaceNumber(node.get()),
                          record->usagePage == Proto::usagePage, hasTag(node.get(), "uaccess")});
  }
  return scan;
}

// Opening is the test itself, as the kernel then weighs mode, access list and device state
// together. Nothing is read or written, and O_NOCTTY keeps a terminal from becoming the
// controlling one.
std::optional<std::string> openError(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errorText(errno);
  ::close(fd);
  return std::nullopt;
}

// Only an entry naming uid itself counts; without one the answer is false. For uid 1000 the entry
// 02 00 06 00 E8 03 00 00 has tag 2, permissions 6 and id 0xE8 + 0x300 = 1000, so it grants both;
// permissions 4 would give false. A list too big for the buffer makes getxattr fail, which gives
// none.
std::optional<bool> aclGrants(const std::string& path, uid_t uid) {
  std::array<std::uint8_t, 1024> buffer{};
  const ssize_t size =
      ::getxattr(path.c_str(), "system.posix_acl_access", buffer.data(), buffer.size());
  // A header of 4 bytes (version 2), then entries of 8: tag, permissions, id, little-endian.
  if (size < 4) return std::nullopt;
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(buffer[at] | (buffer[at + 1] << 8));
  };
  const auto u32 = [&](std::size_t at) {
    // Widened to unsigned first, since a byte promoted to int and shifted by 24 could reach the
    // sign bit.
    return static_cast<std::uint32_t>(buffer[at]) |
           static_cast<std::uint32_t>(buffer[at + 1]) << 8 |
           static_cast<std::uint32_t>(buffer[at + 2]) << 16 |
           static_cast<std::uint32_t>(buffer[at + 3]) << 24;
  };
  if (u32(0) != 2) return std::nullopt;
  constexpr std::uint16_t userTag = 0x02;
  constexpr std::uint16_t readWrite = 0x04 | 0x02;
  // A list of 44 bytes has entries at 4, 12, 20, 28 and 36; the bound keeps a cut-off last entry
  // from being read.
  for (std::size_t at = 4; at + 8 <= static_cast<std::size_t>(size); at += 8) {
    if (u16(at) == userTag && u32(at + 4) == uid) return (u16(at + 2) & readWrite) == readWrite;
  }
  return false;
}

BusNames sessionBusNames(const std::string& address) {
  BusNames names;
  const auto bus = openSessionBus(address);
  if (!bus) return names;
  names.connected = true;
  names.statusNotifierWatcher = nameHasOwner(bus.get(), "org.kde.StatusNotifierWatcher");
  // The activatable names are fetched only when no server is running yet.
  names.notifications = nameHasOwner(bus.get(), "org.freedesktop.Notifications") ||
                        activatable(bus.get(), "org.freedesktop.Notifications");
  return names;
}

// None means the display could not be asked. Once connected, a request that fails gives false
// instead.
std::optional<bool> xembedTray(const char* display) {
  if (display == nullptr) display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return std::nullopt;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(display, &screen);
  // xcb_connect returns an object even on failure, and that object must be disconnected too.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return std::nullopt;
  }
  // xcb_connect took the screen from the display name: ":0.1" gives 1, hence _NET_SYSTEM_TRAY_S1.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  bool owned = false;
  // The 0 asks the server to create the atom if it is new; its selection then simply has no owner.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
      nullptr);
  if (atom != nullptr) {
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    owned = owner != nullptr && owner->owner != XCB_NONE;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): xcb replies are malloc'd and freed with free
    std::free(owner);
    std::free(atom);  // NOLINT(cppcoreguidelines-no-malloc): as above
  }
  xcb_disconnect(connection);
  return owned;
}

Autostart readAutostart(const fs::path& entry) {
  const auto text = fileContents(entry);
  if (!text) return {};
  const auto launch = DesktopEntry::readLaunch(*text);
  return {.exists = true, .hidden = launch.switchedOff, .program = launch.program};
}

std::vector<std::string> runningTrays(const fs::path& procRoot, uid_t uid) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code error;
  // With the error argument, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& item : fs::directory_iterator(procRoot, error)) {
    const std::string pid = item.path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    struct stat status {};
    // A process may end between the listing and this call, or before its link is read below;
    // either way it is skipped.
    if (::stat(item.path().c_str(), &status) != 0 || status.st_uid != uid) continue;
    std::error_code linkError;
    auto exe = fs::read_symlink(item.path() / "exe", linkError).string();
    if (linkError) continue;
    // The kernel adds this to the link once the program's file is unlinked, as when an update
    // replaces it under a running process. Without the cut the file name would not match.
    constexpr std::string_view replaced = " (deleted)";
    if (exe.ends_with(replaced)) exe.resize(exe.size() - replaced.size());
    if (fs::path(exe).filename() != ProgramFiles::trayApplication) continue;
    std::string text = pid;
    text.append(" ").append(exe);
    found.emplace_back(std::stol(pid), std::move(text));
  }
  // Sorted by the number, so 900 comes before 1200; as text it would come after.
  std::sort(found.begin(), found.end());
  std::vector<std::string> trays;
  trays.reserve(found.size());
  for (auto& [pid, text] : found) trays.push_back(std::move(text));
  return trays;
}

namespace {

void gatherDevice(LinuxDoctor::Facts& facts) {
  auto scan = scanDongle();
  facts.dongle = std::move(scan.nodes);
  facts.otherProduct = scan.otherProduct;
  facts.root = ::geteuid() == 0;
  // Only the first protocol node is opened and asked for its access list; without one both facts
  // keep their initial values.
  const auto node = std::find_if(facts.dongle.begin(), facts.dongle.end(),
                                 [](const LinuxDoctor::DongleNode& each) { return each.protocol; });
  if (node != facts.dongle.end()) {
    facts.openError = openError(node->devnode);
    facts.aclForUser = aclGrants(node->devnode, ::getuid());
  }
  auto rules = findRules(udevRuleFolders(), wrongRuleFolders());
  facts.rules = std::move(rules.installed);
  facts.misplacedRules = std::move(rules.misplaced);
}

void gatherDesktop(LinuxDoctor::Facts& facts) {
  facts.sessionType = sessionType();
  facts.currentDesktop = environment("XDG_CURRENT_DESKTOP");
  const auto names = sessionBusNames({});
  facts.sessionBus = names.connected;
  facts.statusNotifierWatcher = names.statusNotifierWatcher;
  facts.notificationServer = names.notifications;
  facts.xembedTray = xembedTray(nullptr);
}

void gatherAutostart(LinuxDoctor::Facts& facts) {
  const fs::path entry = XdgPaths::configHome() / "autostart" / "quillby.desktop";
  const auto autostart = readAutostart(entry);
  facts.autostartEntry = entry.string();
  facts.autostartExists = autostart.exists;
  facts.autostartHidden = autostart.hidden;
  facts.autostartProgram = autostart.program;
  std::error_code error;
  // The error overload makes a path that cannot be examined count as missing rather than throw.
  facts.autostartProgramExists =
      !autostart.program.empty() && fs::is_regular_file(autostart.program, error);
}

void gatherCopies(LinuxDoctor::Facts& facts) {
  const fs::path command = LinuxAppIdentity::runningExecutable();
  facts.command = command.string();
  if (const auto tray = ProgramFiles::findTray(command)) facts.tray = tray->string();
  facts.runningTrays = runningTrays("/proc", ::getuid());
  for (const fs::path& copy : {XdgPaths::home() / ".local" / "bin" / "quillby",
                               fs::path("/usr/bin/quillby"), fs::path("/usr/local/bin/quillby")}) {
    std::error_code error;
    // Links are followed, so a link to a regular file counts as an installed copy.
    if (fs::is_regular_file(copy, error)) facts.installed.push_back(copy.string());
  }
}

}  // namespace

LinuxDoctor::Facts gather() {
  LinuxDoctor::Facts facts;
  gatherDevice(facts);
  gatherDesktop(facts);
  gatherAutostart(facts);
  gatherCopies(facts);
  return facts;
}

}  // namespace quillby::DoctorProbes
