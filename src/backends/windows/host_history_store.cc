// Apart from the commands' platform, so that a tray application, which needs the history too,
// links neither the commands' console nor the doctor.
#include <chrono>
#include <memory>
#include <utility>

#include "backends/sqlite/sqlite_history_store.h"
#include "backends/windows/known_folders.h"
#include "ports/host_platform.h"

namespace quillby {

std::shared_ptr<HistoryStore> makeHostHistoryStore(std::shared_ptr<WorkQueue> mainQueue) {
  const auto folder = KnownFolders::quillbyData();
  if (folder.empty()) return nullptr;
  return std::make_shared<SqliteHistoryStore>(
      folder / L"history.sqlite3", [] { return std::chrono::system_clock::now(); },
      std::move(mainQueue));
}

}  // namespace quillby
