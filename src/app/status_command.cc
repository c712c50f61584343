#include "app/status_command.h"

#include <ostream>

#include "app/status_report.h"
#include "ports/callbacks.h"

namespace quillby {

StatusCommand::StatusCommand(const BatterySession::Ports& ports, Options options, std::ostream& out,
                             std::ostream& err)
    : mainQueue_(ports.mainQueue),
      language_(ports.catalog),
      session_(std::make_shared<BatterySession>(ports, HistoryAccess::read)),
      options_(options),
      out_(out),
      err_(err) {}

void StatusCommand::start() {
  session_->onChange = [this, finished = std::weak_ptr(finished_)] {
    if (const auto done = finished.lock(); done && !*done) check();
  };
  session_->setLinkOpening(BatterySession::LinkOpening::withoutReading);
  session_->start();
  // Devices present at start are reported as work already queued; this runs after them.
  mainQueue_->post([this, finished = std::weak_ptr(finished_)] {
    const auto done = finished.lock();
    if (!done || *done) return;
    if (!session_->channel().isAttached() || session_->accessDenied()) {
      finish();
    } else {
      check();
    }
  });
  mainQueue_->postAfter(options_.timeout, [this, finished = std::weak_ptr(finished_)] {
    if (const auto done = finished.lock(); done && !*done) finish();
  });
}

void StatusCommand::terminate() {
  if (!*finished_) finish();
}

void StatusCommand::check() {
  const auto input = session_->input();
  // A headset that the dongle says is not there: nothing more will come.
  if (input.dongleAttached && input.connected == false) return finish();
  if (!input.percent) return;
  // The estimate is the headset's own: with a history to estimate from, it waits for the address,
  // which the link's status tells a moment after the first reading.
  if (input.minutesLeft || session_->monitor().headsetAddress() ||
      !session_->history().mayEstimate()) {
    finish();
  }
}

int StatusCommand::exitStatus(const StatusInput& input) const {
  // The order decides: a percentage wins over later trouble, and a missing dongle is named before
  // denied access.
  if (input.percent) return read;
  if (!input.dongleAttached) return noDongle;
  if (session_->accessDenied()) return noAccess;
  return noPercentage;
}

std::optional<std::string> StatusCommand::failureText(int status, const StatusInput& input,
                                                      const StatusDisplay& display) const {
  switch (status) {
    case noDongle:
      // Another product of the maker is named as the battery row names it.
      if (!input.otherShokzProductIDs.empty()) return display.batteryRow;
      if (input.problem) {
        return language_.text("no Loop120 dongle found (%s): plug it in and try again",
                              {*input.problem});
      }
      return language_.text("no Loop120 dongle found: plug it in and try again");
    case noAccess:
      return input.problem.value_or(language_.text("no access to the dongle"));
    case noPercentage:
      return language_.text("no battery percentage from the dongle: %s", {display.batteryRow});
    default:
      return std::nullopt;
  }
}

void StatusCommand::finish() {
  *finished_ = true;
  session_->stopSending();
  const auto view = session_->view();
  const auto& input = view.input;
  const auto& display = view.display;
  const int status = exitStatus(input);
  // Standard output is for the result: the JSON object whatever it holds, the battery row only
  // when it has a percentage. What went wrong is said once, on standard error.
  if (options_.json) {
    out_ << StatusReport::statusJson(input, display, session_->monitor().level()) << '\n';
  } else if (status == read) {
    out_ << StatusReport::statusLine(input, display, language_) << '\n';
  }
  out_.flush();
  if (const auto failure = failureText(status, input, display)) {
    err_ << "quillby: " << *failure << '\n';
  }
  session_->closeLink();
  callCopy(onFinished, status);
}

}  // namespace quillby
