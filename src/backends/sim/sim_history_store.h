#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/history_store.h"

namespace quillby {

// The history in memory, for one simulated process, with the faults of a real file to script: a
// file that is no history (moved aside at the next open), another process writing, writes failing.
class SimHistoryStore final : public HistoryStore {
 public:
  // now names a file moved aside, as the real store does.
  SimHistoryStore(std::filesystem::path path, std::function<TimePoint()> now)
      : path_(std::move(path)), now_(std::move(now)) {}

  HistoryOpening open(HistoryAccess access) override;
  HistoryOpening claimWriting() override;
  std::optional<std::string> append(const std::vector<HistoryEntry>& entries) override;
  HistoryRead read(TimePoint since) override;
  std::optional<std::string> removeBefore(TimePoint before) override;

  // Scripting.
  // The file holds no history: the next open moves it aside.
  void breakFile() { broken_ = true; }
  // Another process writes (or no longer does: as the real store does, it then tells onWritable).
  void setWrittenElsewhere(bool elsewhere);
  // Every write fails with this text from now on (a full or read-only disk), and so does opening
  // to write; none lets them pass.
  void failWrites(std::optional<std::string> error) { writeError_ = std::move(error); }
  // Entries written before the process starts.
  void seed(std::vector<HistoryEntry> entries) { entries_ = std::move(entries); }

  // Inspection.
  const std::vector<HistoryEntry>& entries() const { return entries_; }
  // Appends and removals that changed something: what a real store commits.
  std::size_t writes() const { return writes_; }
  const std::vector<std::filesystem::path>& setAside() const { return setAside_; }

 private:
  std::filesystem::path path_;
  std::function<TimePoint()> now_;
  std::vector<HistoryEntry> entries_;
  bool open_ = false;
  bool writer_ = false;
  bool broken_ = false;
  bool elsewhere_ = false;
  std::optional<std::string> writeError_;
  std::size_t writes_ = 0;
  std::vector<std::filesystem::path> setAside_;
};

}  // namespace quillby
