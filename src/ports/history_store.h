#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillby {

// One thing that happened to the battery, the headset or the dongle, as the history keeps it.
struct HistoryEntry {
  enum class Kind {
    reading,          // the headset's level code changed
    headsetOn,        // the headset came on
    headsetOff,       // the headset went off
    dongleArrived,    // the dongle was plugged in (or found at start)
    dongleLeft,       // the dongle was unplugged
    recorderStarted,  // recording began: what came before is a gap
    recorderStopped,  // recording ended
  };

  std::chrono::system_clock::time_point time{};
  Kind kind = Kind::reading;
  // The headset's address ("11:22:33:44:55:66"), "unknown headset", or empty for what concerns no
  // headset (the dongle, the recorder).
  std::string headset{};
  // A reading's level code (0 to 9, shown as (code + 1) * 10 %); none for the other kinds.
  std::optional<int> level{};

  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

inline constexpr std::array<std::pair<HistoryEntry::Kind, std::string_view>, 7> historyKindNames{{
    {HistoryEntry::Kind::reading, "reading"},
    {HistoryEntry::Kind::headsetOn, "headset-on"},
    {HistoryEntry::Kind::headsetOff, "headset-off"},
    {HistoryEntry::Kind::dongleArrived, "dongle-arrived"},
    {HistoryEntry::Kind::dongleLeft, "dongle-left"},
    {HistoryEntry::Kind::recorderStarted, "recorder-started"},
    {HistoryEntry::Kind::recorderStopped, "recorder-stopped"},
}};

// The kind's name as stored and printed: "reading", "headset-on", ...
constexpr std::string_view historyKindName(HistoryEntry::Kind kind) {
  for (const auto& [k, name] : historyKindNames) {
    if (k == kind) return name;
  }
  return "reading";
}

constexpr std::optional<HistoryEntry::Kind> historyKindNamed(std::string_view name) {
  for (const auto& [kind, n] : historyKindNames) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

// Whether a process means to write the history or only to read it.
enum class HistoryAccess { read, write };

// What opening the history, or claiming to write it, found.
struct HistoryOpening {
  // Whether there is a history to read.
  bool readable = false;
  // Whether this process writes it.
  bool writing = false;
  // The file that held no readable history (damaged, another program's, or from a newer version),
  // under the name it was moved to; a new history started in its place.
  std::optional<std::filesystem::path> setAside{};
  // What failed (a read-only or full disk): nothing is written, nor read unless readable.
  std::optional<std::string> problem{};
};

// What reading the history gave.
struct HistoryRead {
  // In the order they were written (which a clock set back makes differ from their times' order).
  std::vector<HistoryEntry> entries{};
  // Why nothing could be read.
  std::optional<std::string> error{};
};

// The battery history kept for this user across runs, shared by every process of the user. One
// process at a time writes; the others read. Main thread only.
class HistoryStore {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~HistoryStore() = default;

  // Opens the history. To write, it makes it where there is none and tries to become the writer;
  // only the writer moves an unreadable file aside.
  virtual HistoryOpening open(HistoryAccess access) = 0;
  // Tries again to become the writer, as when the process that wrote has ended. Cheap while
  // another process writes.
  virtual HistoryOpening claimWriting() = 0;
  // On the main thread, when the process that wrote has ended: claimWriting() now takes over. A
  // store that cannot tell leaves it to the caller's later claims.
  std::function<void()> onWritable = [] {};
  // Adds the entries in one step that survives a crash: all of them or none. The writer only; an
  // error text when nothing was written.
  virtual std::optional<std::string> append(const std::vector<HistoryEntry>& entries) = 0;
  // The entries from since on.
  virtual HistoryRead read(TimePoint since) = 0;
  // Forgets the entries older than before. The writer only; an error text on failure.
  virtual std::optional<std::string> removeBefore(TimePoint before) = 0;
};

}  // namespace quillby
