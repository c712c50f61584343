#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ports/workspace.h"

namespace quillby {

// A workspace that records what it was asked to open or move to the trash, and answers as
// scripted.
class SimWorkspace : public Workspace {
 public:
  enum class Delivery {
    immediately,    // the completion runs inside the call, on the caller's thread
    onOtherThread,  // the completion runs on a thread of its own
    held,           // the completion waits for deliverHeld()
  };

  explicit SimWorkspace(Delivery delivery = Delivery::immediately) : delivery_(delivery) {}
  SimWorkspace(const SimWorkspace&) = delete;
  SimWorkspace& operator=(const SimWorkspace&) = delete;
  // Waits for completions still running on their own threads.
  ~SimWorkspace() override;

  void openNewInstance(const std::filesystem::path& application, Completion done) override;
  void startMovingToTrash(const std::filesystem::path& item, Completion done) override;

  // Scripting: with a text, later calls of that kind fail with it.
  void setDelivery(Delivery delivery);
  void failOpen(std::optional<std::string> error);
  void failMoveToTrash(std::optional<std::string> error);
  // Runs the held completions on the caller's thread, in the order of the calls.
  void deliverHeld();
  // Waits until every completion sent to a thread of its own has returned.
  void joinDeliveries();

  // Inspection.
  std::vector<std::filesystem::path> opened() const;
  std::vector<std::filesystem::path> trashed() const;

 private:
  void deliver(Completion done, std::optional<std::string> error);

  mutable std::mutex mutex_;
  Delivery delivery_;
  std::optional<std::string> openError_;
  std::optional<std::string> trashError_;
  std::vector<std::filesystem::path> opened_;
  std::vector<std::filesystem::path> trashed_;
  std::vector<std::pair<Completion, std::optional<std::string>>> held_;
  std::vector<std::thread> threads_;
};

}  // namespace quillby
