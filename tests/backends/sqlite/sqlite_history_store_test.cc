#include "backends/sqlite/sqlite_history_store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "support/in_child.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;
using Kind = HistoryEntry::Kind;
using TimePoint = std::chrono::system_clock::time_point;

TimePoint start() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12};
}

TimePoint at(double seconds) {
  return start() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double>(seconds));
}

HistoryEntry reading(double seconds, int level, std::string headset = "11:22:33:44:55:66") {
  return {at(seconds), Kind::reading, std::move(headset), level};
}

// A main queue whose work the test runs when it comes, from any thread.
class WaitingQueue final : public WorkQueue {
 public:
  void post(std::function<void()> work) override {
    const std::lock_guard guard(mutex_);
    work_.push_back(std::move(work));
    arrived_.notify_one();
  }
  // Runs the next work, waiting for it as long as a loaded machine may need; false if none came.
  bool runNext() {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, std::chrono::seconds(60), [this] { return !work_.empty(); })) {
      return false;
    }
    auto work = std::move(work_.front());
    work_.pop_front();
    lock.unlock();
    work();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> work_;
};

// A folder of its own for each test, removed after it.
class SqliteHistoryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/quillby-history-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    path_ = root_ / "state" / "quillby" / "history.sqlite3";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::unique_ptr<SqliteHistoryStore> store() const {
    return std::make_unique<SqliteHistoryStore>(path_, [] { return start(); });
  }

  // The files in the history's folder, by name.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(path_.parent_path())) {
      names.insert(item.path().filename().string());
    }
    return names;
  }

  static std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs SQL on a database of the test's own making.
  static void makeDatabase(const fs::path& path, const std::string& sql) {
    fs::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }

  static std::string integrity(const fs::path& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return "cannot open";
    }
    std::string answer;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "";
          return 0;
        },
        &answer, nullptr);
    sqlite3_close(db);
    return answer;
  }

  fs::path root_;
  fs::path path_;
};

TEST_F(SqliteHistoryStoreTest, KeepsWhatIsWrittenAcrossRuns) {
  const std::vector<HistoryEntry> entries{
      {at(0), Kind::recorderStarted, {}, {}},
      {at(1), Kind::dongleArrived, {}, {}},
      {at(1), Kind::headsetOn, "unknown headset", {}},
      reading(1.5, 7),
      reading(3000, 6),
      // A clock set back: kept in the order written.
      reading(2000, 5),
      {at(4000), Kind::recorderStopped, {}, {}},
  };
  {
    const auto history = store();
    const auto opening = history->open(HistoryAccess::write);
    EXPECT_TRUE(opening.readable);
    EXPECT_TRUE(opening.writing);
    EXPECT_EQ(opening.problem, std::nullopt);
    EXPECT_EQ(history->append({entries.begin(), entries.begin() + 4}), std::nullopt);
    EXPECT_EQ(history->append({entries.begin() + 4, entries.end()}), std::nullopt);
    EXPECT_EQ(history->commits(), 2u);
  }
  const auto history = store();
  EXPECT_TRUE(history->open(HistoryAccess::write).writing);
  auto all = history->read(at(0));
  EXPECT_EQ(all.error, std::nullopt);
  EXPECT_EQ(all.entries, entries);
  EXPECT_EQ(history->read(at(2500)).entries, (std::vector<HistoryEntry>{entries[4], entries[6]}));

  // Pruning keeps what is as old as the limit.
  EXPECT_EQ(history->removeBefore(at(2000)), std::nullopt);
  EXPECT_EQ(history->read(at(0)).entries,
            (std::vector<HistoryEntry>{entries[4], entries[5], entries[6]}));
  EXPECT_EQ(integrity(path_), "ok");
}

TEST_F(SqliteHistoryStoreTest, OneWriterAtATimeTheOthersRead) {
  auto first = store();
  const auto second = store();
  EXPECT_TRUE(first->open(HistoryAccess::write).writing);
  const auto opening = second->open(HistoryAccess::write);
  EXPECT_FALSE(opening.writing);
  EXPECT_TRUE(opening.readable);
  EXPECT_FALSE(second->claimWriting().writing);
  EXPECT_NE(second->append({reading(1, 7)}), std::nullopt);
  EXPECT_NE(second->removeBefore(at(100)), std::nullopt);

  EXPECT_EQ(first->append({reading(1, 7)}), std::nullopt);
  EXPECT_EQ(second->read(at(0)).entries, (std::vector<HistoryEntry>{reading(1, 7)}));

  // The writer ends: the next claim succeeds and writes after what is there.
  first.reset();
  EXPECT_TRUE(second->claimWriting().writing);
  EXPECT_EQ(second->append({reading(2, 6)}), std::nullopt);
  EXPECT_EQ(second->read(at(0)).entries, (std::vector<HistoryEntry>{reading(1, 7), reading(2, 6)}));
}

TEST_F(SqliteHistoryStoreTest, AReaderBeforeTheFileExistsReadsItOnceItDoes) {
  write(path_.string() + ".lock", "");
  const int lock = ::open((path_.string() + ".lock").c_str(), O_RDWR);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);  // another process writes, and has made nothing yet
  const auto reader = store();
  const auto opening = reader->open(HistoryAccess::write);
  EXPECT_TRUE(opening.readable);
  EXPECT_FALSE(opening.writing);
  EXPECT_TRUE(reader->read(at(0)).entries.empty());
  ::close(lock);

  const auto writer = store();
  EXPECT_TRUE(writer->open(HistoryAccess::write).writing);
  EXPECT_EQ(writer->append({reading(1, 7)}), std::nullopt);
  EXPECT_EQ(reader->read(at(0)).entries, (std::vector<HistoryEntry>{reading(1, 7)}));
}

TEST_F(SqliteHistoryStoreTest, AnUnreadableFileIsMovedAsideAndANewHistoryStarts) {
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (auto& byte : noise) byte = static_cast<char>(random());
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
      {"random bytes", [&](const fs::path& path) { write(path, noise); }},
      {"a database's header over random bytes",
       [&](const fs::path& path) { write(path, std::string("SQLite format 3", 16) + noise); }},
      {"another program's database",
       [](const fs::path& path) { makeDatabase(path, "CREATE TABLE notes(text);"); }},
      {"a newer version's",
       [](const fs::path& path) {
         makeDatabase(path,
                      "CREATE TABLE entries(id INTEGER PRIMARY KEY, time INTEGER, kind TEXT,"
                      " headset TEXT, level INTEGER, charging INTEGER);"
                      "PRAGMA application_id=1363299417; PRAGMA user_version=2;");
       }},
      {"ours in name, without our table",
       [](const fs::path& path) {
         makeDatabase(path,
                      "CREATE TABLE other(x); PRAGMA application_id=1363299417;"
                      " PRAGMA user_version=1;");
       }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    fs::remove_all(path_.parent_path());
    make(path_);
    write(path_.parent_path() / "settings.conf", "kept");
    const auto before = contents(path_);

    const auto history = store();
    const auto opening = history->open(HistoryAccess::write);
    const fs::path aside = path_.string() + ".broken-20260101T120000Z";
    EXPECT_EQ(opening.setAside, aside);
    EXPECT_TRUE(opening.writing);
    EXPECT_EQ(opening.problem, std::nullopt);
    EXPECT_TRUE(contents(aside) == before) << "the file moved aside is not as it was";
    EXPECT_EQ(contents(path_.parent_path() / "settings.conf"), "kept");
    EXPECT_EQ(history->append({reading(1, 7)}), std::nullopt);
    EXPECT_EQ(history->read(at(0)).entries, (std::vector<HistoryEntry>{reading(1, 7)}));
    // Nothing else touched: the new history, its lock and SQLite's own files beside it.
    auto names = files();
    for (const char* own : {"history.sqlite3-wal", "history.sqlite3-shm"}) names.erase(own);
    EXPECT_EQ(names,
              (std::set<std::string>{"history.sqlite3", "history.sqlite3.lock",
                                     "history.sqlite3.broken-20260101T120000Z", "settings.conf"}));
  }
}

TEST_F(SqliteHistoryStoreTest, MovingAsideNeverOverwritesAnEarlierOne) {
  write(path_, "not a database, first");
  store()->open(HistoryAccess::write);
  write(path_, "not a database, second");
  const auto opening = store()->open(HistoryAccess::write);
  EXPECT_EQ(opening.setAside, fs::path(path_.string() + ".broken-20260101T120000Z-2"));
  EXPECT_EQ(contents(path_.string() + ".broken-20260101T120000Z"), "not a database, first");
  EXPECT_EQ(contents(path_.string() + ".broken-20260101T120000Z-2"), "not a database, second");
}

TEST_F(SqliteHistoryStoreTest, OnlyTheWriterMovesAFileAside) {
  write(path_, "not a database");
  write(path_.string() + ".lock", "");
  const int lock = ::open((path_.string() + ".lock").c_str(), O_RDWR);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const auto reader = store();
  const auto opening = reader->open(HistoryAccess::write);
  EXPECT_FALSE(opening.writing);
  EXPECT_EQ(opening.setAside, std::nullopt);
  EXPECT_TRUE(reader->read(at(0)).entries.empty());
  EXPECT_EQ(contents(path_), "not a database");
  ::close(lock);
  // One that only reads takes no lock, and leaves the file to the writer too.
  const auto looker = store();
  EXPECT_FALSE(looker->open(HistoryAccess::read).writing);
  EXPECT_EQ(contents(path_), "not a database");
  EXPECT_TRUE(store()->open(HistoryAccess::write).setAside);
}

TEST_F(SqliteHistoryStoreTest, WhatCannotBeOpenedIsLeftAsItIs) {
  // A folder where the file should be, and a folder that cannot be made: no history, a problem
  // to tell, and nothing moved.
  fs::create_directories(path_);
  auto opening = store()->open(HistoryAccess::write);
  EXPECT_FALSE(opening.writing);
  EXPECT_NE(opening.problem, std::nullopt);
  EXPECT_EQ(opening.setAside, std::nullopt);
  EXPECT_TRUE(fs::is_directory(path_));

  write(root_ / "file", "");
  SqliteHistoryStore nowhere(root_ / "file" / "quillby" / "history.sqlite3",
                             [] { return start(); });
  opening = nowhere.open(HistoryAccess::write);
  EXPECT_FALSE(opening.writing);
  EXPECT_NE(nowhere.append({reading(1, 7)}), std::nullopt);
  EXPECT_TRUE(nowhere.read(at(0)).entries.empty());
}

using testing::inChild;

TEST_F(SqliteHistoryStoreTest, AFullDiskFailsTheWriteAndKeepsWhatWasWritten) {
  // The file size limit stands in for a full disk: writes past it fail as ENOSPC's do.
  const int status = inChild([this] {
    signal(SIGXFSZ, SIG_IGN);
    const auto history = store();
    if (!history->open(HistoryAccess::write).writing) return 10;
    const rlimit limit{256 * 1024, 256 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
    std::vector<HistoryEntry> batch;
    for (int i = 0; i < 200; ++i) batch.push_back(reading(i, i % 10, std::string(200, 'x')));
    for (int round = 0; round < 1000; ++round) {
      if (history->append(batch)) {
        // The history already written is still read.
        return history->read(at(0)).entries.size() == batch.size() * static_cast<std::size_t>(round)
                   ? 0
                   : 12;
      }
    }
    return 13;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(integrity(path_), "ok");
  const auto history = store();
  EXPECT_TRUE(history->open(HistoryAccess::write).writing);
  EXPECT_EQ(history->read(at(0)).entries.size() % 200, 0u);
}

TEST_F(SqliteHistoryStoreTest, AWriterKilledAtAnyMomentLosesNothingCommitted) {
  std::mt19937 random(11);
  std::vector<int> committed;
  for (int round = 0; round < 20; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      ::close(pipeFds[0]);
      SqliteHistoryStore history(path_, [] { return start(); });
      if (!history.open(HistoryAccess::write).writing) _exit(3);
      for (int i = 0;; ++i) {
        if (history.append({reading(i, i % 10, "round " + std::to_string(round))})) _exit(4);
        // Told only once the commit returned.
        if (::write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(5);
      }
    }
    ::close(pipeFds[1]);
    // Killed after a number of commits rather than of milliseconds, so that a busy machine still
    // kills it in the middle of its work: a moment after it told the last of them.
    const int target = 5 + static_cast<int>(random() % 40);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int last = -1;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (last < target && std::chrono::steady_clock::now() < deadline) {
      if (poll(&readable, 1, 100) > 0) {
        int i;
        if (::read(pipeFds[0], &i, sizeof i) != sizeof i) break;
        last = i;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << WEXITSTATUS(status);
    int i;
    while (::read(pipeFds[0], &i, sizeof i) == sizeof i) last = i;
    ::close(pipeFds[0]);
    committed.push_back(last);
  }

  // The writers got far enough for the kills to fall in the middle of their work.
  EXPECT_GT(*std::max_element(committed.begin(), committed.end()), 10);
  EXPECT_EQ(integrity(path_), "ok");
  const auto history = store();
  EXPECT_TRUE(history->open(HistoryAccess::write).writing);
  const auto read = history->read(at(0));
  ASSERT_EQ(read.error, std::nullopt);
  // Each round's readings are there without a hole, up to the last one told and perhaps one more.
  for (std::size_t round = 0; round < committed.size(); ++round) {
    std::vector<double> seconds;
    for (const auto& entry : read.entries) {
      if (entry.headset == "round " + std::to_string(round)) {
        seconds.push_back(std::chrono::duration<double>(entry.time - start()).count());
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_GE(seconds.size(), static_cast<std::size_t>(committed[round] + 1));
    ASSERT_LE(seconds.size(), static_cast<std::size_t>(committed[round] + 2));
    for (std::size_t n = 0; n < seconds.size(); ++n) EXPECT_EQ(seconds[n], n);
  }
}

TEST_F(SqliteHistoryStoreTest, AWaitingStoreIsToldWhenTheWriterEndsAndTakesOver) {
  // The writer, another process, killed as it writes on.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    const auto history = store();
    const char ok = history->open(HistoryAccess::write).writing ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(1);
    for (int i = 0;; ++i) {
      history->append({reading(i, i % 10)});
      usleep(1000);
    }
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  const auto queue = std::make_shared<WaitingQueue>();
  SqliteHistoryStore waiting(
      path_, [] { return start(); }, queue);
  int told = 0;
  waiting.onWritable = [&told] { ++told; };
  auto opening = waiting.open(HistoryAccess::write);
  EXPECT_FALSE(opening.writing);
  EXPECT_EQ(opening.problem, std::nullopt);
  // Asking again while it waits neither takes the lock nor starts a second wait.
  EXPECT_FALSE(waiting.claimWriting().writing);

  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(queue->runNext()) << "not told that the writer ended";
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(waiting.claimWriting().writing);
  EXPECT_EQ(waiting.append({reading(1e6, 3)}), std::nullopt);
  EXPECT_EQ(waiting.read(at(1e6)).entries, (std::vector<HistoryEntry>{reading(1e6, 3)}));
  EXPECT_EQ(integrity(path_), "ok");
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(SqliteHistoryStoreTest, AStoreThatGoesWhileItWaitsLetsTheLockGo) {
  const auto queue = std::make_shared<WaitingQueue>();
  auto writer = store();
  ASSERT_TRUE(writer->open(HistoryAccess::write).writing);
  auto gone = std::make_unique<SqliteHistoryStore>(
      path_, [] { return start(); }, queue);
  EXPECT_FALSE(gone->open(HistoryAccess::write).writing);
  gone.reset();

  // The next in line is told, however the lock passed through the first one's thread.
  SqliteHistoryStore next(
      path_, [] { return start(); }, queue);
  bool told = false;
  next.onWritable = [&told] { told = true; };
  EXPECT_FALSE(next.open(HistoryAccess::write).writing);
  writer.reset();
  while (!told && queue->runNext()) {
  }
  ASSERT_TRUE(told);
  EXPECT_TRUE(next.claimWriting().writing);
}

TEST_F(SqliteHistoryStoreTest, WhenTheDiskHasRoomAgainTheSameStoreWritesOn) {
  // The soft file size limit stands in for a full disk, and raising it for room made again.
  const int status = inChild([this] {
    signal(SIGXFSZ, SIG_IGN);
    const auto history = store();
    if (!history->open(HistoryAccess::write).writing) return 10;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{256 * 1024, limit.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 11;
    std::vector<HistoryEntry> batch;
    for (int i = 0; i < 200; ++i) batch.push_back(reading(i, i % 10, std::string(200, 'x')));
    std::size_t written = 0;
    while (!history->append(batch)) {
      written += batch.size();
      if (written > 100000) return 12;
    }
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 13;
    if (history->append(batch)) return 14;
    return history->read(at(0)).entries.size() == written + batch.size() ? 0 : 15;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(integrity(path_), "ok");
}

// Runs work as a user who cannot write what the test made: nobody, when the test runs as root.
int asAnotherUser(const std::function<int()>& work) {
  return inChild([&work] {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      return 20;
    }
    return work();
  });
}

TEST_F(SqliteHistoryStoreTest, AHistoryInAFolderThatCannotBeWrittenIsStillRead) {
  // Nothing of it may be written: not the folders, not the files (for a test not run as root).
  const auto lockUp = [this](fs::perms files, fs::perms folders) {
    for (const auto& item : fs::directory_iterator(path_.parent_path())) {
      fs::permissions(item.path(), files);
    }
    for (auto folder = path_.parent_path(); folder != root_.parent_path();
         folder = folder.parent_path()) {
      fs::permissions(folder, folders);
    }
  };
  const auto readAsAnotherUser = [this](const std::vector<HistoryEntry>& expected) {
    const auto before = files();
    for (const auto access : {HistoryAccess::write, HistoryAccess::read}) {
      const int status = asAnotherUser([this, access, &expected] {
        const auto history = store();
        const auto opening = history->open(access);
        if (opening.writing || !opening.readable) return 1;
        // Whoever means to write is told that nothing new is kept; a reader is not.
        const bool told = opening.problem && opening.problem->find("cannot write history") == 0;
        if (told != (access == HistoryAccess::write)) return 2;
        const auto read = history->read(at(0));
        if (read.error) return 3;
        return read.entries == expected ? 0 : 4;
      });
      EXPECT_EQ(status, 0) << (access == HistoryAccess::write ? "to write" : "to read");
    }
    EXPECT_EQ(files(), before);
  };

  // Closed as it should be: the database file alone, no index beside it to read through.
  {
    const auto history = store();
    ASSERT_TRUE(history->open(HistoryAccess::write).writing);
    ASSERT_EQ(history->append({reading(1, 7), reading(2, 6)}), std::nullopt);
  }
  ASSERT_FALSE(fs::exists(path_.string() + "-shm"));
  lockUp(fs::perms(0444), fs::perms(0555));
  readAsAnotherUser({reading(1, 7), reading(2, 6)});
  lockUp(fs::perms(0600), fs::perms(0700));

  // A writer killed with its log and index still beside the file: read through them too.
  const int killed = inChild([this] {
    const auto history = store();
    if (!history->open(HistoryAccess::write).writing) return 10;
    if (history->append({reading(3, 5)})) return 11;
    _exit(0);
  });
  ASSERT_EQ(killed, 0);
  lockUp(fs::perms(0444), fs::perms(0555));
  readAsAnotherUser({reading(1, 7), reading(2, 6), reading(3, 5)});
  lockUp(fs::perms(0600), fs::perms(0700));
}

}  // namespace
}  // namespace quillby
