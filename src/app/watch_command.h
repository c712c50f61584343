#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/battery_session.h"
#include "ports/line_output.h"

namespace quillby {

// `quillby watch`: runs the battery part of the application and prints a line each time what it
// shows changes: the battery row, or with json one JSON object a line for a status bar. Plugging,
// unplugging, the headset going off and on, and access granted while it runs all show up. The
// reader going away ends it as a termination does.
class WatchCommand {
 public:
  WatchCommand(const BatterySession::Ports& ports, bool json, std::shared_ptr<LineOutput> out);

  // Called once with the exit status, after the link is closed.
  std::function<void(int)> onFinished = [](int) {};

  void start();
  // Ctrl-C or a termination signal: closes the link if it is ours, and ends. When the history
  // still waits for the headset's address, asks for it first and waits for it a moment, so that
  // what was recorded names the headset.
  void terminate();

  static constexpr double addressWaitSeconds = 1.0;

 private:
  void show();
  void finish();

  std::shared_ptr<MainQueue> mainQueue_;
  std::shared_ptr<BatterySession> session_;
  bool json_;
  std::shared_ptr<LineOutput> out_;
  std::string shown_;
  bool started_ = false;
  bool finished_ = false;
  // Waiting for the headset's address on the way out.
  bool closing_ = false;
  // Work left on the queue checks this before it touches the command.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillby
