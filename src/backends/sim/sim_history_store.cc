/*
 * Plays the life of a history file in memory. open() comes first, claimWriting() then makes this
 * process the writer, and append() and removeBefore() refuse until it has succeeded. Reading needs
 * only an opened store that is not broken. A broken file gives way to an empty history only when
 * writing is claimed, so opening just to read leaves it as it is.
 */
#include "backends/sim/sim_history_store.h"

#include <algorithm>

#include "clock/clock_text.h"
#include "ports/callbacks.h"

namespace quillby {

HistoryOpening SimHistoryStore::open(HistoryAccess access) {
  open_ = true;
  auto opening = access == HistoryAccess::write ? claimWriting() : HistoryOpening{};
  // Set after the claim, which may have moved a broken file aside and so made the history
  // readable.
  opening.readable = !broken_;
  return opening;
}

void SimHistoryStore::setWrittenElsewhere(bool elsewhere) {
  // Only the end of the other process's writing is told. The flag is stored before the call, so a
  // handler that claims writing at once is not turned away by it.
  const bool ended = elsewhere_ && !elsewhere;
  elsewhere_ = elsewhere;
  if (ended && open_) {
    callCopy(onWritable);
  }
}

HistoryOpening SimHistoryStore::claimWriting() {
  HistoryOpening opening;
  opening.readable = open_ && !broken_;
  if (!open_ || elsewhere_) return opening;
  // A full disk before the writing began: the file cannot be made ready to write.
  if (!writer_ && writeError_) {
    opening.problem = "cannot open " + path_.string() + ": " + *writeError_;
    return opening;
  }
  if (!writer_ && broken_) {
    std::filesystem::path aside = path_.string() + ".broken-" + ClockText::compactUtc(now_());
    setAside_.push_back(aside);
    opening.setAside = std::move(aside);
    entries_.clear();
    broken_ = false;
  }
  writer_ = true;
  opening.readable = true;
  opening.writing = true;
  return opening;
}

std::optional<std::string> SimHistoryStore::append(const std::vector<HistoryEntry>& entries) {
  if (!writer_) return "the history is not open to write";
  if (writeError_) return writeError_;
  // An empty append succeeds without counting as a write.
  if (entries.empty()) return std::nullopt;
  entries_.insert(entries_.end(), entries.begin(), entries.end());
  ++writes_;
  return std::nullopt;
}

HistoryRead SimHistoryStore::read(TimePoint since) {
  HistoryRead out;
  if (!open_ || broken_) return out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out.entries),
               [since](const HistoryEntry& entry) { return entry.time >= since; });
  return out;
}

std::optional<std::string> SimHistoryStore::removeBefore(TimePoint before) {
  if (!writer_) return "the history is not open to write";
  if (writeError_) return writeError_;
  // An entry at exactly this time stays, just as read() includes one at exactly its start.
  const auto old = [before](const HistoryEntry& entry) { return entry.time < before; };
  const auto removed = std::erase_if(entries_, old);
  if (removed > 0) ++writes_;
  return std::nullopt;
}

}  // namespace quillby
