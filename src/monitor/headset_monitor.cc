/*
 * Turns the dongle's replies and the application's timers into the next requests, while tracking
 * headset connection, control link and battery level. Reports are split into frames, and each
 * frame is matched by tag and passed to a handler that updates the state and returns actions. A
 * new connection leads to a link status query, whose answer either opens the link or asks for the
 * battery. Unset optionals mean "not known yet" and are treated differently from a known false
 * throughout. Nothing is sent from here: the caller carries out the returned actions.
 */
#include "monitor/headset_monitor.h"

#include <utility>

#include "protocol/hex.h"

namespace quillby {
namespace {

// Level codes run from 0 to 9 and are shown as 10 to 100 percent in steps of ten.
constexpr int highestLevel = 9;

// The range must lie inside bytes, as subspan does not check it; callers test the payload's length
// first.
Bytes copyOf(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t count) {
  const auto part = bytes.subspan(from, count);
  return Bytes(part.begin(), part.end());
}

// The level reads "Optional(7)" when known and "nil" when the code was not recognised.
std::string batteryLine(std::span<const std::uint8_t> value, std::optional<int> level) {
  std::string line = "battery raw " + Hex::lower(value) + " level ";
  line += level ? "Optional(" + std::to_string(*level) + ")" : "nil";
  return line;
}

const char* text(bool value) {
  return value ? "true" : "false";
}

}  // namespace

HeadsetMonitor::HeadsetMonitor() : HeadsetMonitor(Timing{}) {}

HeadsetMonitor::HeadsetMonitor(Timing timing, std::function<TimePoint()> now)
    : now_(now ? std::move(now) : systemNow), timing_(timing) {}

// Frames are handled one after another, so a later frame sees the state an earlier one left. The
// actions keep that order.
std::vector<Action> HeadsetMonitor::received(std::span<const std::uint8_t> report) {
  std::vector<Action> actions;
  for (const auto& reply : Proto::parseFrames(report)) {
    auto more = received(reply);
    actions.insert(actions.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
  }
  return actions;
}

// Replies with an unlisted tag, or too short for their kind, are dropped without changing any
// state.
std::vector<Action> HeadsetMonitor::received(const Proto::Reply& reply) {
  namespace Tags = Proto::Tags;
  const std::span<const std::uint8_t> value = reply.value;
  if (Tags::connectionAnswer.matches(reply)) {
    if (value.empty()) return {};
    return setConnected(value[0] != 0);
  }
  if (Tags::connectionPush.matches(reply)) {
    if (value.size() < 8) return {};
    return setConnected(value[6] != 0);
  }
  if (Tags::sppStatusAnswer.matches(reply)) return linkStatusReply(value);
  if (Tags::sppStatusPush.matches(reply)) return linkPush(value);
  if (Tags::batteryAnswer.matches(reply)) return batteryReply(value);
  return {};
}

// Acts on changes only: a repeated "connected" answer from the status poll neither restarts
// connectedSince_ nor asks for the link again. Moving from unknown to connected counts as a
// change.
std::vector<Action> HeadsetMonitor::setConnected(bool value) {
  const auto old = connected_;
  connected_ = value;
  if (!value) {
    // The battery record (raw, updatedAt) stays readable; the link claim does not survive.
    level_.reset();
    unrecognised_ = false;
    linkUp_.reset();
    openedLink_ = false;
    connectSentAt_.reset();
  }
  if (old != value) write(std::string("headset connected = ") + text(value));
  if (value && old != true) {
    connectedSince_ = now_();
    return {Action(Request::linkStatus(), 1.0)};
  }
  return {};
}

// Byte 2 is the link flag and bytes 3 to 8 are the address, hence the minimum of nine bytes. The
// address is kept even when the link is down, because opening needs it.
std::vector<Action> HeadsetMonitor::linkStatusReply(std::span<const std::uint8_t> value) {
  if (value.size() < 9) return {};
  headsetAddress_ = copyOf(value, 3, 6);
  linkUp_ = value[2] != 0;
  if (*linkUp_) {
    linkConfirmedUp();
    return {Action(Request::battery())};
  }
  // An explicit status answer opens again even while an earlier open request is pending.
  if (connected_ == true) return openLink(*headsetAddress_);
  return {};
}

// The layout differs from the status answer: the address is in bytes 0 to 5 and the link flag in
// byte 8.
std::vector<Action> HeadsetMonitor::linkPush(std::span<const std::uint8_t> value) {
  if (value.size() < 12) return {};
  headsetAddress_ = copyOf(value, 0, 6);
  linkUp_ = value[8] != 0;
  write(std::string("control link up = ") + text(*linkUp_));
  if (*linkUp_) {
    linkConfirmedUp();
    return {Action(Request::battery(), 0.5)};
  }
  if (connected_ != true) return {};
  // While an open request is pending, a "down" push starts nothing new. Otherwise the status is
  // asked first, and its answer opens the link through linkStatusReply.
  if (openRequestPending()) return {};
  return {Action(Request::linkStatus())};
}

std::vector<Action> HeadsetMonitor::batteryReply(std::span<const std::uint8_t> value) {
  if (value.size() < 2) return {};
  // A battery reply contradicts a headset known to be off, so its value is discarded and the
  // connection is asked again. With the connection unknown the reply is accepted.
  if (connected_ == false) return {Action(Request::connectionStatus())};
  raw_.assign(value.begin(), value.end());
  updatedAt_ = now_();
  // Code 7 becomes level 7, shown as 80 percent. Code 12 clears the level and sets unrecognised_,
  // yet its raw bytes and time are kept.
  const int code = value[1];
  if (code <= highestLevel) {
    level_ = code;
    unrecognised_ = false;
  } else {
    level_.reset();
    unrecognised_ = true;
  }
  write(batteryLine(value, level_));
  return {};
}

std::vector<Action> HeadsetMonitor::openLink(const Bytes& address) {
  write("opening control link");
  connectSentAt_ = now_();
  return {Action(Request::openLink(address))};
}

void HeadsetMonitor::linkConfirmedUp() {
  // Must come before the reset below, which ends the pending state. With the default 10 seconds, a
  // link up 6 seconds after the request is claimed as ours; one up after 12 is not.
  if (openRequestPending()) openedLink_ = true;
  connectSentAt_.reset();
}

bool HeadsetMonitor::openRequestPending() const {
  return connectSentAt_ && secondsSince(*connectSentAt_) <= timing_.connectClaimSeconds;
}

// A reading 179 seconds old is still shown with the default timing; at exactly 180 it is not.
// Level 0 gives 10 and level 9 gives 100.
std::optional<int> HeadsetMonitor::percent() const {
  if (connected_ == false || !level_ || !updatedAt_) return std::nullopt;
  if (secondsSince(*updatedAt_) < timing_.staleSeconds) return (*level_ + 1) * 10;
  return std::nullopt;
}

std::optional<Request> HeadsetMonitor::closeRequest(bool linkUsedByAnotherApp) const {
  if (openedLink_ && !linkUsedByAnotherApp && headsetAddress_) {
    return Request::closeLink(*headsetAddress_);
  }
  return std::nullopt;
}

std::vector<Action> HeadsetMonitor::tick() {
  std::vector<Action> actions{Action(Request::connectionStatus())};
  if (linkNeedsCheck()) actions.emplace_back(Request::linkStatus());
  return actions;
}

// A link that is down or unknown is checked on every tick while the headset is connected. A link
// that is up is checked only after a long silence.
bool HeadsetMonitor::linkNeedsCheck() const {
  if (connected_ != true) return false;
  if (linkUp_ != true) return true;
  std::optional<TimePoint> lastHeard = updatedAt_;
  // Silence counts from the later of the last battery reply and the connection, so an old reading
  // does not trigger a check right after reconnecting. Reading at 0 s, connected at 100 s: the
  // check falls due after 190 s, not 90.
  if (connectedSince_ && (!lastHeard || *connectedSince_ > *lastHeard)) {
    lastHeard = connectedSince_;
  }
  if (!lastHeard) return false;
  return secondsSince(*lastHeard) > timing_.linkRecheckSeconds;
}

std::vector<Action> HeadsetMonitor::batteryTimer() {
  if (connected_ == false) return {};
  return {Action(Request::battery())};
}

// One of the monitor's events, though it answers alike in every state.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
std::vector<Action> HeadsetMonitor::refresh() {
  // The battery query waits 0.3 seconds so the connection answer can arrive first; if that says
  // the headset is off, permits then refuses the query.
  return {Action(Request::connectionStatus()), Action(Request::battery(), 0.3)};
}

// Forgets the old connection state, so the first "connected" answer counts as a change. The two
// requests go out after 1.0 and 1.3 seconds.
std::vector<Action> HeadsetMonitor::dongleAttached() {
  connected_.reset();
  constexpr double settleSeconds = 1.0;
  auto actions = refresh();
  for (auto& action : actions) action.after += settleSeconds;
  return actions;
}

// Clearing level_ alone makes percent unset at once; the raw bytes and their time remain readable.
void HeadsetMonitor::dongleRemoved() {
  level_.reset();
  connected_.reset();
  headsetAddress_.reset();
  linkUp_.reset();
  openedLink_ = false;
  connectSentAt_.reset();
}

// An unknown connection lets the battery query through; only a known "off" blocks it.
bool HeadsetMonitor::permits(const Request& request) const {
  if (request == Request::battery()) return connected_ != false;
  return true;
}

double HeadsetMonitor::secondsSince(TimePoint then) const {
  return std::chrono::duration<double>(now_() - then).count();
}

void HeadsetMonitor::write(const std::string& line) const {
  // The public log callback can be set to an empty function, and calling that would throw.
  if (log) log(line);
}

}  // namespace quillby
