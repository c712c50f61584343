#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ports/history_store.h"
#include "ports/work_queue.h"

struct sqlite3;

namespace quillby {

class FileLock;

// The history in one SQLite database file, shared by the user's processes. The writer is whoever
// holds an exclusive lock on a file beside it (path + ".lock"): the kernel lets it go when the
// process ends, however it ends. A process that means to write and finds the lock held waits for
// it on a thread of its own, and is told through onWritable as soon as the writer ends. Each
// append is one transaction, synced before it returns, so a crash or a power cut loses at most the
// entries being written. A history in a folder this user cannot write is still read.
class SqliteHistoryStore final : public HistoryStore {
 public:
  // The file format's marks: a file with another application id is not ours, one with a higher
  // version is a newer program's.
  static constexpr int applicationId = 0x51424C59;  // "QBLY"
  static constexpr int schemaVersion = 1;

  // now names a file moved aside ("history.sqlite3.broken-20260101T120000Z"). onWritable runs on
  // mainQueue; without one the store does not wait for the writer's end.
  SqliteHistoryStore(std::filesystem::path path, std::function<TimePoint()> now,
                     std::shared_ptr<WorkQueue> mainQueue = nullptr);
  ~SqliteHistoryStore() override;
  SqliteHistoryStore(const SqliteHistoryStore&) = delete;
  SqliteHistoryStore& operator=(const SqliteHistoryStore&) = delete;

  HistoryOpening open(HistoryAccess access) override;
  HistoryOpening claimWriting() override;
  std::optional<std::string> append(const std::vector<HistoryEntry>& entries) override;
  HistoryRead read(TimePoint since) override;
  std::optional<std::string> removeBefore(TimePoint before) override;

  // Transactions this object committed: what a benchmark counts as writes.
  std::size_t commits() const { return commits_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  enum class Check { ours, empty, unreadable, failed };
  struct LockWait;

  // Whether this process holds the writer's lock now; problem tells why it cannot be had at all.
  bool lock(std::optional<std::string>& problem);
  void unlock();
  std::filesystem::path lockPath() const { return std::filesystem::path(path_) += ".lock"; }
  // Waits on a thread for the lock that another process holds.
  void awaitLock();
  // On the main thread: the wait took the lock, held through file.
  void lockTaken(const std::shared_ptr<FileLock>& file);
  // Opens the file to write, moving it aside first when it holds no history of ours.
  void openToWrite(HistoryOpening& opening);
  // Whether the open database is a history of ours; error tells what failed otherwise.
  Check check(std::string& error);
  std::optional<std::string> setAside(std::filesystem::path& movedTo);
  std::optional<std::string> makeSchema();
  // Opens the file to read, when there is one of ours; the error text when that fails.
  std::optional<std::string> openToRead();
  // The file itself, or as a URI with parameters (flags then include SQLITE_OPEN_URI).
  std::optional<std::string> openDatabase(int flags, const std::string& uri = {});
  void close();
  std::optional<std::string> exec(const char* sql);
  std::string failure(const std::string& what) const;
  HistoryOpening state() const;

  std::filesystem::path path_;
  std::function<TimePoint()> now_;
  std::shared_ptr<WorkQueue> mainQueue_;
  std::shared_ptr<LockWait> lockWait_;
  sqlite3* db_ = nullptr;
  std::shared_ptr<FileLock> lockFile_;
  bool writer_ = false;
  std::size_t commits_ = 0;
};

}  // namespace quillby
