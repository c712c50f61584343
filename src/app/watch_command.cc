/*
 * Keeps a battery session running and writes a line whenever the text to show differs from the
 * last one written. Session changes and the first queued task lead to show(). terminate() either
 * finishes at once or starts closing: output stops, and finish() runs on the first change that no
 * longer awaits the address, or when the wait runs out.
 */
#include "app/watch_command.h"

#include "app/status_report.h"
#include "ports/callbacks.h"

namespace quillby {

WatchCommand::WatchCommand(const BatterySession::Ports& ports, bool json,
                           std::shared_ptr<LineOutput> out)
    : mainQueue_(ports.mainQueue),
      session_(std::make_shared<BatterySession>(ports)),
      json_(json),
      out_(std::move(out)) {}

void WatchCommand::start() {
  out_->onClosed = [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) terminate();
  };
  session_->onChange = [this, alive = std::weak_ptr(alive_)] {
    if (!alive.lock()) return;
    if (closing_ && !session_->awaitsHeadsetAddress()) return finish();
    show();
  };
  session_->start();
  // The first line waits for the devices present at start, which are reported as queued work.
  mainQueue_->post([this, alive = std::weak_ptr(alive_)] {
    if (!alive.lock()) return;
    started_ = true;
    show();
  });
}

void WatchCommand::terminate() {
  if (finished_ || closing_) return;
  if (!session_->awaitsHeadsetAddress()) return finish();
  closing_ = true;
  session_->setLinkOpening(BatterySession::LinkOpening::never);
  session_->askHeadsetAddress();
  mainQueue_->postAfter(addressWaitSeconds, [this, alive = std::weak_ptr(alive_)] {
    if (alive.lock()) finish();
  });
}

void WatchCommand::finish() {
  // The timer set in terminate() still fires after an address has come in time, so a second call
  // must do nothing: onFinished runs once.
  if (finished_) return;
  finished_ = true;
  session_->closeLink();
  callCopy(onFinished, 0);
}

void WatchCommand::show() {
  if (!started_ || finished_ || closing_) return;
  // The view reads the threshold afresh: the tray application may change it while this runs.
  const auto view = session_->view();
  auto line = json_ ? StatusReport::watchJson(view.input, view.display, session_->monitor().level())
                    : view.display.batteryRow;
  // A session change need not alter the text, so repeats are dropped here.
  if (line == shown_) return;
  shown_ = std::move(line);
  out_->writeLine(shown_);
}

}  // namespace quillby
