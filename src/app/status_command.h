#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/battery_session.h"
#include "text/language.h"

namespace quillby {

// `quillby status`: finds the dongle, asks as the application does when a dongle arrives, and ends
// as soon as the first battery percentage is known (and, when the history could estimate the time
// left, the headset's address), the answer is known to be none, or the timeout has passed. Once a
// percentage is known it opens no link; after the end nothing more is written but the quit-time
// close request of a link it opened.
class StatusCommand {
 public:
  enum ExitStatus : int { read = 0, noDongle = 1, usage = 2, noPercentage = 3, noAccess = 4 };

  struct Options {
    bool json = false;
    double timeout = 5.0;
  };

  StatusCommand(const BatterySession::Ports& ports, Options options, std::ostream& out,
                std::ostream& err);

  // Called once with the exit status, after the output is written.
  std::function<void(int)> onFinished = [](int) {};

  void start();
  // Ctrl-C or a termination signal: ends now with what is known.
  void terminate();

 private:
  void check();
  void finish();
  int exitStatus(const StatusInput& input) const;
  // What standard error says for an exit status other than read.
  std::optional<std::string> failureText(int status, const StatusInput& input,
                                         const StatusDisplay& display) const;

  std::shared_ptr<MainQueue> mainQueue_;
  Language language_;
  std::shared_ptr<BatterySession> session_;
  Options options_;
  std::ostream& out_;
  std::ostream& err_;
  std::shared_ptr<bool> finished_ = std::make_shared<bool>(false);
};

}  // namespace quillby
