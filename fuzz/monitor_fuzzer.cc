// The headset monitor and the status presenter driven by arbitrary event sequences: input reports
// (junk and well-formed messages), the timers, refresh, the dongle coming and going, and time
// passing. After every step the invariants below must hold.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "monitor/headset_monitor.h"
#include "monitor_ops.h"
#include "protocol/hex.h"
#include "protocol/proto.h"
#include "status/status_presenter.h"

namespace quillby {
namespace {

using fuzz::check;
using fuzz::Op;
using Clock = std::chrono::system_clock;
using std::chrono::milliseconds;

// A reading exactly 180 s old must already be gone, while a link-up exactly 10 s after the open
// request still counts: the first limit is compared with >=, the second with <=.
constexpr double staleSeconds = 180;
constexpr double claimSeconds = 10;

// The two replies carry the link state at different offsets, byte 2 of an answer and byte 8 of a
// push. A value below its minimum length counts as not up, whatever it holds: an 8-byte answer
// with byte 2 set gives false.
bool isLinkUp(const Proto::Reply& reply) {
  if (Proto::Tags::sppStatusAnswer.matches(reply)) {
    return reply.value.size() >= 9 && reply.value[2] != 0;
  }
  if (Proto::Tags::sppStatusPush.matches(reply)) {
    return reply.value.size() >= 12 && reply.value[8] != 0;
  }
  return false;
}

// Runs one fuzz input: its bytes pick the operations, and beside the monitor a small model of open
// requests and link-ups is kept, against which the monitor's close requests are judged.
class Run {
 public:
  explicit Run(std::span<const std::uint8_t> data) : ops_(data) {}

  void go() {
    while (!ops_.done()) {
      step();
      checkInvariants();
    }
  }

 private:
  // Fractional seconds, so a reading 179.999 s old stays below the 180 s limit.
  double secondsSince(Clock::time_point then) const {
    return std::chrono::duration<double>(now_ - then).count();
  }

  // Tags come from the known table, but the value is 0 to 32 arbitrary bytes, so lengths fall on
  // both sides of the minimums in isLinkUp. Separate statements fix the order in which the input
  // is consumed.
  Bytes knownMessage() {
    const auto tags = fuzz::knownMessages[ops_.u8() % std::size(fuzz::knownMessages)];
    const Bytes value = ops_.bytes(ops_.u8() % 33);
    return Proto::frame(tags, value);
  }

  void step() {
    // The modulo maps each byte to an operation and can never yield Op::count itself.
    const auto op = static_cast<Op>(ops_.u8() % static_cast<std::uint8_t>(Op::count));
    switch (op) {
      case Op::report:
        receive(ops_.bytes(ops_.u16() % 1025));
        return;
      case Op::reply: {
        const Bytes frame = knownMessage();
        receive(Proto::wrapReport(Proto::controlReportID, frame));
        return;
      }
      case Op::replies: {
        Bytes frames;
        // Zero to four frames back to back in one report, so the monitor may meet several replies,
        // or none, in a single call.
        for (int count = ops_.u8() % 5; count > 0; --count) {
          const Bytes frame = knownMessage();
          frames.insert(frames.end(), frame.begin(), frame.end());
        }
        receive(Proto::wrapReport(Proto::controlReportID, frames));
        return;
      }
      case Op::tick:
        afterActions(monitor_.tick());
        return;
      case Op::batteryTimer: {
        // Taken before the call, since the check is about the state the timer found. Comparing
        // with false singles out a headset known to be off; an unknown state does not match.
        const bool off = monitor_.connected() == false;
        const auto actions = monitor_.batteryTimer();
        check(!off || actions.empty(), "batteryTimer asks nothing while the headset is off");
        afterActions(actions);
        return;
      }
      case Op::refresh:
        afterActions(monitor_.refresh());
        return;
      case Op::dongleAttached:
        afterActions(monitor_.dongleAttached());
        check(!monitor_.connected(), "dongleAttached leaves connected unknown");
        return;
      case Op::dongleRemoved:
        monitor_.dongleRemoved();
        check(!monitor_.closeRequest(false), "no close request once the dongle is gone");
        // The model forgets too: after a replug, a claim needs a new open request and a new
        // link-up.
        lastOpenAsked_.reset();
        mayClaim_ = false;
        return;
      case Op::advance:
        advance(milliseconds(ops_.u32()));
        return;
      case Op::advanceBy:
        advance(milliseconds(
            fuzz::boundaryMilliseconds[ops_.u8() % std::size(fuzz::boundaryMilliseconds)]));
        return;
      case Op::surroundings: {
        static const std::array<std::optional<std::string>, 3> problems = {
            std::nullopt, std::string("No access to the dongle"), std::string("Sending failed")};
        // Bit 0 is the dongle, bit 3 the notice, bit 4 another user; the problem is the rest after
        // bit 0, modulo 3. 0x0B gives attached, a notice, no others and problem 5 % 3 = 2,
        // "Sending failed". The monitor is not told, so the two may disagree.
        const std::uint8_t flags = ops_.u8();
        surroundings_.dongleAttached = (flags & 0x01) != 0;
        surroundings_.problem = problems[(flags >> 1) % problems.size()];
        surroundings_.notice =
            (flags & 0x08) != 0 ? std::optional<std::string>("notice") : std::nullopt;
        surroundings_.others.clear();
        if ((flags & 0x10) != 0) surroundings_.others.push_back(ops_.u16());
        return;
      }
      case Op::count:
        break;
    }
  }

  // Long inputs could otherwise run the clock past its range, which is the harness's overflow.
  void advance(milliseconds step) {
    // The step is taken off the limit instead of added to now_, so the comparison cannot overflow.
    // A step that would reach the limit is dropped whole.
    if (now_ < latest_ - step) now_ += step;
  }

  void receive(const Bytes& report) {
    const auto actions = monitor_.received(report);
    // Must precede the link-up test: an open request returned for this very report is then
    // recorded at zero seconds' distance and permits the claim.
    afterActions(actions);
    bool linkUpSeen = false;
    for (const auto& reply : Proto::parseFrames(report)) linkUpSeen = linkUpSeen || isLinkUp(reply);
    // Within one report the order of the open request and the link-up is not tracked here: this
    // only rules out a claim without any recent open request.
    if (linkUpSeen && lastOpenAsked_ && secondsSince(*lastOpenAsked_) <= claimSeconds) {
      mayClaim_ = true;
    }
    if (monitor_.connected() == false) {
      // Nothing opens the link while the headset is off, and going off drops the claim.
      lastOpenAsked_.reset();
      mayClaim_ = false;
    }
  }

  void afterActions(const std::vector<Action>& actions) {
    for (const auto& action : actions) {
      check(action.after >= 0, "no action is delayed by a negative time");
      const auto kind = action.request.kind();
      if (kind == Request::Kind::openLink) {
        check(action.request.address().size() == 6, "openLink names a 6-byte address");
        // Counted from when the request was returned, without its delay; a later request replaces
        // an earlier one.
        lastOpenAsked_ = now_;
      }
      check(kind != Request::Kind::closeLink, "the monitor never closes the link by itself");
    }
  }

  void checkInvariants() {
    const auto percent = monitor_.percent();
    const auto updatedAt = monitor_.updatedAt();
    if (percent) {
      check(*percent >= 10 && *percent <= 100 && *percent % 10 == 0,
            "percent is 10 to 100, in tens");
      // Level 0 is 10 %, level 7 is 80 % and level 9 is 100 %.
      check(monitor_.level() && *percent == (*monitor_.level() + 1) * 10, "percent from level");
      check(updatedAt.has_value(), "a percent has a reading time");
      check(monitor_.connected() != false, "no percent while the headset is off");
    }
    if (updatedAt) {
      check(*updatedAt <= now_, "the reading time is not in the future");
      // Holds one way only: a fresh reading time does not require a percent.
      if (secondsSince(*updatedAt) >= staleSeconds) check(!percent, "a stale reading is not shown");
    }

    const bool off = monitor_.connected() == false;
    // An unknown connection state counts as not off, so the battery request must pass then.
    check(monitor_.permits(Request::battery()) == !off, "battery gated exactly while off");
    check(monitor_.permits(Request::connectionStatus()) && monitor_.permits(Request::linkStatus()),
          "status queries always pass");

    const auto close = monitor_.closeRequest(false);
    check(!monitor_.closeRequest(true), "no close request when another app uses the link");
    if (close) {
      // One-sided as well: mayClaim_ permits a close request but never demands one.
      check(mayClaim_, "close only a link we asked to open and then saw up");
      check(!off, "no close request while the headset is off");
      check(close->kind() == Request::Kind::closeLink, "the close request closes");
      check(monitor_.headsetAddress() && close->address() == *monitor_.headsetAddress(),
            "the close request names the headset's address");
    }

    checkPresenter(percent);
  }

  void checkPresenter(std::optional<int> percent) {
    const auto input =
        StatusInput::fromMonitor(monitor_, surroundings_.dongleAttached, surroundings_.others,
                                 surroundings_.problem, surroundings_.notice);
    check(input.percent == percent, "the input copies the monitor's percent");

    // Counts the calls of the formatter, whose fixed text keeps the display independent of the
    // clock.
    int formatted = 0;
    const auto display = StatusPresenter::display(input, {}, {}, [&](Clock::time_point) {
      ++formatted;
      return std::string("12:00:00");
    });
    check(formatted == (input.updatedAt ? 1 : 0), "formatTime once, only with a reading time");
    if (percent) {
      const std::string text = std::to_string(*percent) + "%";
      check(display.menuBarText == " " + text, "the title shows the monitor's percent");
      check(display.batteryRow == "Headset battery: " + text, "the row shows the same percent");
      check(display.isLow == (*percent <= AlertSettings::defaultLowPercent), "low at 20 % or less");
    } else {
      check(display.menuBarText == " –", "no percent: the title is a dash");
      check(display.batteryRow.find('%') == std::string::npos, "no percent: none in the row");
      check(!display.isLow, "no percent: not low");
    }
    const Bytes& raw = monitor_.raw();
    check(display.rawRow == (raw.empty() ? std::string("Raw reading: none yet")
                                         : "Raw reading: " + Hex::lower(raw, " ")),
          "the raw row shows the last reading's bytes");
  }

  // What the presenter is given besides the monitor.
  struct Surroundings {
    // These values last from one surroundings operation to the next, so each later step is
    // presented with them.
    bool dongleAttached = false;
    std::vector<std::int64_t> others;
    std::optional<std::string> problem;
    std::optional<std::string> notice;
  };

  fuzz::OpReader ops_;
  Surroundings surroundings_;
  // 2026-01-01 12:00:00 UTC.
  Clock::time_point now_ = Clock::time_point(std::chrono::seconds(1767268800));
  // Initialised from now_, so it must stay declared after it.
  const Clock::time_point latest_ = now_ + std::chrono::hours(24 * 365 * 100);
  // The monitor reads now_ through this object, so advancing the clock needs no call to it. A
  // copied Run would have a monitor that follows the original's clock.
  HeadsetMonitor monitor_{HeadsetMonitor::Timing{}, [this] { return now_; }};
  // When the monitor last returned an open request, and whether a link-up came soon after one.
  std::optional<Clock::time_point> lastOpenAsked_;
  // Once set it outlives the 10 s window, until the headset is known to be off or the dongle is
  // removed.
  bool mayClaim_ = false;
};

}  // namespace
}  // namespace quillby

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A new Run for each input keeps a saved crash reproducible from its bytes alone.
  quillby::Run({data, size}).go();
  return 0;
}
