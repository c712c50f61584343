#include "backends/sqlite/sqlite_history_store.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "backends/sqlite/file_lock.h"
#include "clock/clock_text.h"
#include "ports/callbacks.h"

namespace quillby {
namespace {

constexpr int busyTimeoutMs = 5000;
// SQLite's default cache keeps up to 2 MB of pages for as long as the file is open: after the
// check and the read at start, a year of history whole, for the life of the tray. The history is
// read whole only then and when a window asks; a write touches a few pages. In KiB.
constexpr const char* cacheSize = "PRAGMA cache_size=-64";

std::int64_t millisecondsOf(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::chrono::system_clock::time_point timeOf(std::int64_t milliseconds) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::milliseconds(milliseconds)));
}

// The files SQLite keeps beside a database, which belong to it.
constexpr std::array<const char*, 3> companions = {"-wal", "-shm", "-journal"};

// A column's text as C text: SQLite hands it as unsigned char, UTF-8 all the same.
const char* columnText(sqlite3_stmt* statement, int column) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the C API's text type
  return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// A file that is not a database, or not a sound one: not ours to read, rather than a failure.
bool notReadable(int status) {
  const int primary = status & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// A path as SQLite takes names: UTF-8, whatever the system's own encoding of paths.
std::string utf8(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return {text.begin(), text.end()};
}

// A path with a suffix added to its file name ("history.sqlite3" and ".lock").
std::filesystem::path suffixed(std::filesystem::path path, const std::string& suffix) {
  return path += suffix;
}

// A path as a file: URI, which SQLite reads with its parameters; every byte that is not plainly
// part of a path is escaped, so no name can add a parameter of its own. A drive ("C:") follows an
// empty authority, as SQLite reads Windows paths: file:///C:/...
std::string fileUri(const std::filesystem::path& path) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string uri = path.has_root_name() ? "file:///" : "file:";
  const auto generic = path.generic_u8string();
  for (const char c : std::string(generic.begin(), generic.end())) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || std::strchr("/-._~", c) != nullptr) {
      uri += c;
    } else {
      uri += '%';
      uri += digits[byte >> 4U];
      uri += digits[byte & 0xFU];
    }
  }
  return uri;
}

}  // namespace

// Shared by the store and its waiting thread; the store is gone once it is null.
struct SqliteHistoryStore::LockWait {
  std::mutex mutex;
  SqliteHistoryStore* store = nullptr;

  SqliteHistoryStore* owner() {
    const std::lock_guard guard(mutex);
    return store;
  }
};

SqliteHistoryStore::SqliteHistoryStore(std::filesystem::path path, std::function<TimePoint()> now,
                                       std::shared_ptr<WorkQueue> mainQueue)
    : path_(std::move(path)), now_(std::move(now)), mainQueue_(std::move(mainQueue)) {}

SqliteHistoryStore::~SqliteHistoryStore() {
  if (lockWait_) {
    // A thread still waiting for the lock lets it go again when it gets it.
    const std::lock_guard guard(lockWait_->mutex);
    lockWait_->store = nullptr;
  }
  close();
  unlock();
}

HistoryOpening SqliteHistoryStore::open(HistoryAccess access) {
  std::error_code ignored;
  HistoryOpening opening;
  if (access == HistoryAccess::write) {
    std::filesystem::create_directories(path_.parent_path(), ignored);
    opening = claimWriting();
    if (opening.writing) return opening;
  }
  if (const auto problem = openToRead()) {
    if (!opening.problem) opening.problem = problem;
  }
  opening.readable = db_ != nullptr || !std::filesystem::exists(path_, ignored);
  return opening;
}

HistoryOpening SqliteHistoryStore::claimWriting() {
  if (writer_) return state();
  std::optional<std::string> problem;
  if (!lock(problem)) {
    auto opening = state();
    opening.problem = std::move(problem);
    if (!opening.problem) awaitLock();
    return opening;
  }
  HistoryOpening opening;
  openToWrite(opening);
  if (!opening.writing) unlock();
  return opening;
}

HistoryOpening SqliteHistoryStore::state() const {
  HistoryOpening opening;
  opening.readable = db_ != nullptr;
  opening.writing = writer_;
  return opening;
}

bool SqliteHistoryStore::lock(std::optional<std::string>& problem) {
  if (lockFile_) return true;
  // The waiting thread takes the lock when it is let go, and hands it over.
  if (lockWait_) return false;
  std::string error;
  auto file = FileLock::open(lockPath(), true, error);
  if (!file) {
    problem = "cannot write history " + utf8(path_) + ": " + error;
    return false;
  }
  if (!file->tryLock()) return false;
  lockFile_ = std::move(file);
  return true;
}

void SqliteHistoryStore::awaitLock() {
  if (!mainQueue_ || lockWait_) return;
  std::string ignored;
  std::shared_ptr<FileLock> file = FileLock::open(lockPath(), false, ignored);
  if (!file) return;
  lockWait_ = std::make_shared<LockWait>();
  lockWait_->store = this;
  // A blocking lock cannot be called off: a thread whose store has gone by the time it gets the
  // lock lets it go at once. Until then it only sleeps in the kernel.
  std::thread([wait = lockWait_, queue = mainQueue_, file = std::move(file)] {
    if (!file->lock() || !wait->owner()) return;
    queue->post([wait, file] {
      if (auto* store = wait->owner()) store->lockTaken(file);
    });
  }).detach();
}

void SqliteHistoryStore::lockTaken(const std::shared_ptr<FileLock>& file) {
  lockWait_.reset();
  if (lockFile_) return;
  lockFile_ = file;
  callCopy(onWritable);
}

void SqliteHistoryStore::unlock() {
  lockFile_.reset();
}

void SqliteHistoryStore::openToWrite(HistoryOpening& opening) {
  close();
  if (auto problem = openDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
    opening.problem = std::move(problem);
    return;
  }
  std::string error;
  auto found = check(error);
  if (found == Check::unreadable) {
    close();
    std::filesystem::path movedTo;
    if (auto problem = setAside(movedTo)) {
      opening.problem = std::move(problem);
      return;
    }
    opening.setAside = movedTo;
    if (auto problem = openDatabase(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
      opening.problem = std::move(problem);
      return;
    }
    found = check(error);
  }
  // A commit is on disk when it returns: a power cut loses at most what is being written.
  if (found == Check::ours || found == Check::empty) {
    if (auto problem = exec("PRAGMA synchronous=FULL")) error = *problem, found = Check::failed;
  }
  if (found == Check::empty) {
    if (auto problem = makeSchema()) error = *problem, found = Check::failed;
  }
  if (found != Check::ours && found != Check::empty) {
    close();
    opening.problem = error.empty() ? failure("open") : error;
    return;
  }
  writer_ = true;
  opening.readable = true;
  opening.writing = true;
}

std::optional<std::string> SqliteHistoryStore::openDatabase(int flags, const std::string& uri) {
  const auto name = utf8(path_);
  sqlite3* db = nullptr;
  const int status = sqlite3_open_v2(uri.empty() ? name.c_str() : uri.c_str(), &db, flags, nullptr);
  if (status != SQLITE_OK) {
    std::string text = "cannot open " + name + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return text;
  }
  db_ = db;
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  // A failure here (a file that is no database) fails the check that follows as well; the default
  // cache would serve all the same.
  exec(cacheSize);
  return std::nullopt;
}

SqliteHistoryStore::Check SqliteHistoryStore::check(std::string& error) {
  // Reading the header is the first real read: a file that is not a database fails here.
  int application = 0;
  int version = 0;
  int tables = 0;
  const auto scalar = [this](const char* sql, int& value) {
    Statement statement(db_, sql);
    if (!statement) return sqlite3_errcode(db_);
    const int status = sqlite3_step(statement.get());
    if (status == SQLITE_ROW) value = sqlite3_column_int(statement.get(), 0);
    return status == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db_);
  };
  for (const auto& [sql, value] :
       {std::pair<const char*, int*>{"PRAGMA application_id", &application},
        {"PRAGMA user_version", &version},
        {"SELECT count(*) FROM sqlite_master", &tables}}) {
    const int status = scalar(sql, *value);
    if (status == SQLITE_OK) continue;
    if (notReadable(status)) return Check::unreadable;
    error = failure("read");
    return Check::failed;
  }
  if (application == 0 && version == 0 && tables == 0) return Check::empty;
  if (application != applicationId || version < 1 || version > schemaVersion) {
    return Check::unreadable;
  }
  Statement quick(db_, "PRAGMA quick_check");
  if (!quick || sqlite3_step(quick.get()) != SQLITE_ROW) {
    if (notReadable(sqlite3_errcode(db_))) return Check::unreadable;
    error = failure("check");
    return Check::failed;
  }
  const char* answer = columnText(quick.get(), 0);
  if (!answer || std::strcmp(answer, "ok") != 0) return Check::unreadable;
  // The table itself, as a newer or foreign program might have left it under our marks.
  Statement probe(db_, "SELECT id, time, kind, headset, level FROM entries LIMIT 0");
  if (!probe) return Check::unreadable;
  return Check::ours;
}

std::optional<std::string> SqliteHistoryStore::setAside(std::filesystem::path& movedTo) {
  const auto base = suffixed(path_, ".broken-" + ClockText::compactUtc(now_()));
  std::error_code error;
  movedTo = base;
  for (int n = 2; std::filesystem::exists(movedTo, error) || error; ++n) {
    if (error) return "cannot move " + utf8(path_) + " aside: " + error.message();
    movedTo = suffixed(base, "-" + std::to_string(n));
  }
  std::filesystem::rename(path_, movedTo, error);
  if (error) return "cannot move " + utf8(path_) + " aside: " + error.message();
  // What SQLite kept beside it belongs to it: a journal left there would be played into the new
  // file.
  for (const char* suffix : companions) {
    const auto companion = suffixed(path_, suffix);
    if (std::filesystem::exists(companion, error)) {
      std::filesystem::rename(companion, suffixed(movedTo, suffix), error);
    }
  }
  return std::nullopt;
}

std::optional<std::string> SqliteHistoryStore::makeSchema() {
  // Readers never wait for the writer, and a commit costs one sync.
  if (auto problem = exec("PRAGMA journal_mode=WAL")) return problem;
  const auto schema =
      "BEGIN IMMEDIATE;"
      "CREATE TABLE entries(id INTEGER PRIMARY KEY, time INTEGER NOT NULL, kind TEXT NOT NULL,"
      " headset TEXT NOT NULL DEFAULT '', level INTEGER);"
      "CREATE INDEX entries_time ON entries(time);"
      "PRAGMA application_id=" +
      std::to_string(applicationId) + ";PRAGMA user_version=" + std::to_string(schemaVersion) +
      ";COMMIT;";
  if (auto problem = exec(schema.c_str())) {
    exec("ROLLBACK");
    return problem;
  }
  return std::nullopt;
}

std::optional<std::string> SqliteHistoryStore::openToRead() {
  if (db_) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::exists(path_, error)) return std::nullopt;
  // Read-write without create: reading a database in WAL mode writes its shared-memory index.
  if (auto problem = openDatabase(SQLITE_OPEN_READWRITE)) return problem;
  std::string text;
  auto found = check(text);
  const int primary = sqlite3_errcode(db_) & 0xff;
  if (found == Check::failed && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY)) {
    // The index beside it cannot be made: a folder this user cannot write. Read-only, SQLite
    // still uses an index and a log that a writer left; failing that, the file as it stands.
    close();
    // Immutable: nobody writes where nobody can, so nothing need be made beside the file.
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
      if (openDatabase(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, fileUri(path_) + mode)) {
        continue;
      }
      text.clear();
      found = check(text);
      if (found != Check::failed) break;
      close();
    }
  }
  if (found != Check::ours) {
    // Not ours to read; the writer moves it aside.
    close();
    return text.empty() ? std::nullopt : std::optional(text);
  }
  return std::nullopt;
}

std::optional<std::string> SqliteHistoryStore::append(const std::vector<HistoryEntry>& entries) {
  if (!writer_ || !db_) return "the history is not open to write";
  if (entries.empty()) return std::nullopt;
  if (auto problem = exec("BEGIN IMMEDIATE")) return problem;
  Statement insert(db_, "INSERT INTO entries(time, kind, headset, level) VALUES (?, ?, ?, ?)");
  bool ok = static_cast<bool>(insert);
  for (const auto& entry : entries) {
    if (!ok) break;
    const auto kind = historyKindName(entry.kind);
    sqlite3_bind_int64(insert.get(), 1, millisecondsOf(entry.time));
    sqlite3_bind_text(insert.get(), 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert.get(), 3, entry.headset.c_str(),
                      static_cast<int>(entry.headset.size()), SQLITE_STATIC);
    if (entry.level) {
      sqlite3_bind_int(insert.get(), 4, *entry.level);
    } else {
      sqlite3_bind_null(insert.get(), 4);
    }
    ok = sqlite3_step(insert.get()) == SQLITE_DONE;
    sqlite3_reset(insert.get());
  }
  if (ok) {
    if (auto problem = exec("COMMIT")) {
      exec("ROLLBACK");
      return problem;
    }
    ++commits_;
    return std::nullopt;
  }
  auto problem = failure("write");
  exec("ROLLBACK");
  return problem;
}

HistoryRead SqliteHistoryStore::read(TimePoint since) {
  HistoryRead out;
  if (!db_) {
    if (auto problem = openToRead()) out.error = std::move(problem);
    if (!db_) return out;
  }
  Statement select(db_,
                   "SELECT time, kind, headset, level FROM entries WHERE time >= ? ORDER BY id");
  if (!select) {
    out.error = failure("read");
    return out;
  }
  sqlite3_bind_int64(select.get(), 1, millisecondsOf(since));
  int status = SQLITE_OK;
  while ((status = sqlite3_step(select.get())) == SQLITE_ROW) {
    const char* kindText = columnText(select.get(), 1);
    const auto kind = historyKindNamed(kindText ? kindText : "");
    if (!kind) continue;  // a kind a newer version writes
    HistoryEntry entry;
    entry.time = timeOf(sqlite3_column_int64(select.get(), 0));
    entry.kind = *kind;
    if (const char* headset = columnText(select.get(), 2)) entry.headset = headset;
    if (sqlite3_column_type(select.get(), 3) != SQLITE_NULL) {
      entry.level = sqlite3_column_int(select.get(), 3);
    }
    out.entries.push_back(std::move(entry));
  }
  if (status != SQLITE_DONE) {
    out.error = failure("read");
    out.entries.clear();
  }
  return out;
}

std::optional<std::string> SqliteHistoryStore::removeBefore(TimePoint before) {
  if (!writer_ || !db_) return "the history is not open to write";
  Statement remove(db_, "DELETE FROM entries WHERE time < ?");
  if (!remove) return failure("prune");
  sqlite3_bind_int64(remove.get(), 1, millisecondsOf(before));
  if (sqlite3_step(remove.get()) != SQLITE_DONE) return failure("prune");
  if (sqlite3_changes(db_) > 0) ++commits_;
  return std::nullopt;
}

void SqliteHistoryStore::close() {
  if (!db_) return;
  sqlite3_close(db_);
  db_ = nullptr;
  writer_ = false;
}

std::optional<std::string> SqliteHistoryStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
  std::string text = "history " + utf8(path_) + ": " + (message ? message : "failed");
  sqlite3_free(message);
  return text;
}

std::string SqliteHistoryStore::failure(const std::string& what) const {
  return "cannot " + what + " history " + utf8(path_) + ": " +
         (db_ ? sqlite3_errmsg(db_) : "not open");
}

}  // namespace quillby
