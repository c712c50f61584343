// Apart from the commands' platform, so that the desktop application, which needs the history
// too, links neither the commands' loop nor the doctor nor their standard streams.
#include <chrono>
#include <memory>
#include <utility>

#include "backends/linux/xdg_paths.h"
#include "backends/sqlite/sqlite_history_store.h"
#include "ports/host_platform.h"

namespace quillby {

std::shared_ptr<HistoryStore> makeHostHistoryStore(std::shared_ptr<WorkQueue> mainQueue) {
  return std::make_shared<SqliteHistoryStore>(
      XdgPaths::stateHome() / "quillby" / "history.sqlite3",
      [] { return std::chrono::system_clock::now(); }, std::move(mainQueue));
}

}  // namespace quillby
