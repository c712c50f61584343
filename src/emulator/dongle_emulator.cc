/*
 * Parses output reports into requests on the caller's thread, then does the rest through post: a
 * known request schedules an answer or a link change. Work that falls due builds its message from
 * the state at that moment and passes it to emit, which packs frames into input reports for the
 * sink. Posted work holds only a weak reference, so what is still pending when the emulator goes
 * does nothing.
 */
#include "emulator/dongle_emulator.h"

#include <algorithm>

namespace quillby {
namespace {

constexpr auto inputReportSize = static_cast<std::size_t>(Proto::reportSize);
const Bytes junkBefore{0x00, 0xA5, 0x13, 0x37};
const Bytes junkAfter{0xA5, 0x5A, 0xFF};
constexpr std::size_t madeKept = 8;

std::uint8_t flag(bool value) {
  return value ? 1 : 0;
}

}  // namespace

DongleEmulator::DongleEmulator(Post post, Sink sink)
    : post_(std::move(post)), sink_(std::move(sink)) {}

void DongleEmulator::receive(std::span<const std::uint8_t> outputReport) {
  onReceive(outputReport);
  // Parsing touches no state, so it happens here: the hop then carries a few frames rather than
  // the whole report.
  post_(0, [weak = weak_from_this(), requests = Proto::parseFrames(outputReport)] {
    if (const auto self = weak.lock()) self->handle(requests);
  });
}

void DongleEmulator::keepReceived(std::size_t latest) {
  keepReceived_ = latest;
  while (received_.size() > keepReceived_) received_.pop_front();
}

void DongleEmulator::handle(const std::vector<Proto::Reply>& requests) {
  namespace Tags = Proto::Tags;
  for (const auto& request : requests) {
    if (keepReceived_ > 0) {
      if (received_.size() == keepReceived_) received_.pop_front();
      received_.emplace_back(request.tag1, request.tag2);
    }
    if (Tags::connection.matches(request)) {
      // Capturing this is enough: answerLater runs the maker only while it holds a strong
      // reference. The delay is read now, the headset's state when the answer falls due.
      answerLater(connectionDelay_.value_or(answerDelay_), [this] {
        return Message{Tags::connectionAnswer, {flag(headsetOn_)}};
      });
    } else if (Tags::sppStatus.matches(request)) {
      answerLater([this] {
        Bytes value{Proto::controlProfile[0], Proto::controlProfile[1], flag(linkUp_)};
        value.insert(value.end(), address_.begin(), address_.end());
        return Message{Tags::sppStatusAnswer, value};
      });
    } else if (Tags::battery.matches(request)) {
      // Whether to answer is settled when the query arrives, but the code sent is the one set when
      // the answer falls due.
      if (headsetOn_ || batteryWhileOff_) {
        answerLater([this] { return Message{Tags::batteryAnswer, {0, batteryCode_}}; });
      }
    } else if (Tags::sppConnect.matches(request)) {
      connect(request.value);
    } else if (Tags::sppDisconnect.matches(request)) {
      disconnect(request.value);
    }
  }
}

void DongleEmulator::answerLater(std::function<Message()> makeMessage) {
  answerLater(answerDelay_, std::move(makeMessage));
}

void DongleEmulator::answerLater(double seconds, std::function<Message()> makeMessage) {
  post_(seconds, [weak = weak_from_this(), makeMessage = std::move(makeMessage)] {
    const auto self = weak.lock();
    if (!self) return;
    if (!self->combine_) {
      self->emit({makeMessage()});
      return;
    }
    // The first answer due at a moment waits one turn of the queue for the others due with it.
    if (self->combined_.empty()) {
      // Posting only while the list is empty gives one flush per batch. An answer that falls due
      // before that flush runs joins the list, with its content fixed on joining.
      self->post_(0, [weak] {
        if (const auto again = weak.lock()) again->flushCombined();
      });
    }
    self->combined_.push_back(makeMessage());
  });
}

void DongleEmulator::flushCombined() {
  auto messages = std::move(combined_);
  combined_.clear();
  emit(std::move(messages));
}

bool DongleEmulator::namesOurAddress(const Bytes& value) const {
  return value.size() >= address_.size() &&
         std::equal(address_.begin(), address_.end(), value.begin());
}

void DongleEmulator::connect(const Bytes& value) {
  if (!namesOurAddress(value)) return;
  post_(linkDelay_, [weak = weak_from_this()] {
    const auto self = weak.lock();
    // Checked when the delay is over, not on request: a headset switched off meanwhile stays
    // unlinked, and of two connect requests in flight only the first raises the link and pushes.
    if (!self || !self->headsetOn_ || self->refuseLink_ || self->linkUp_) return;
    self->linkUp_ = true;
    self->pushLink();
  });
}

void DongleEmulator::disconnect(const Bytes& value) {
  if (!namesOurAddress(value)) return;
  post_(answerDelay_, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self || !self->linkUp_) return;
    self->linkUp_ = false;
    self->pushLink();
  });
}

void DongleEmulator::setHeadsetOn(bool on) {
  if (on == headsetOn_) return;
  headsetOn_ = on;
  pushConnection();
  if (!on && linkUp_) {
    linkUp_ = false;
    pushLink();
  }
}

void DongleEmulator::pushConnection() {
  Bytes value = address_;
  // Holds the address field at six bytes whatever was set, so the flag lands at offset 6.
  value.resize(6, 0);
  value.push_back(flag(headsetOn_));
  value.push_back(0);
  emit({{Proto::Tags::connectionPush, value}});
}

void DongleEmulator::pushLink() {
  Bytes value = address_;
  value.resize(6, 0);
  value.insert(value.end(),
               {Proto::controlProfile[0], Proto::controlProfile[1], flag(linkUp_), 0, 0, 0});
  emit({{Proto::Tags::sppStatusPush, value}});
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the cache and the packing share frames
void DongleEmulator::emit(std::vector<Message> messages) {
  if (silent_ || messages.empty() || !sink_) return;
  // Most answers repeat the one before them word for word: their report is made once.
  const bool plain = messages.size() == 1 && !junk_ && !damaged_;
  if (plain) {
    // A plain report depends only on tags and value, so a match can be sent again without framing.
    // Junk and damage bypass the cache because they change the bytes.
    for (const auto& made : made_) {
      if (made.tags == messages.front().tags && made.value == messages.front().value) {
        sink_(made.report);
        return;
      }
    }
  }
  std::uint8_t reportID = 0;
  Bytes frames;  // everything after the report ID
  auto send = [&] {
    if (frames.empty()) return;
    sink_(Proto::wrapReport(reportID, frames));
    frames.clear();
  };
  for (const auto& message : messages) {
    auto frame = Proto::frame(message.tags, message.value);
    // Flipping every bit guarantees a changed byte; the size check keeps the index inside the
    // frame.
    if (damaged_ && frame.size() > 10) frame[10] ^= 0xFF;
    Bytes piece;
    if (junk_) piece = junkBefore;
    piece.insert(piece.end(), frame.begin(), frame.end());
    if (junk_) piece.insert(piece.end(), junkAfter.begin(), junkAfter.end());
    // The 1 is the report ID. With 500 bytes waiting and a piece of 20, 521 exceeds 512, so the
    // waiting frames go first and the piece starts the next report.
    if (!frames.empty() && 1 + frames.size() + piece.size() > inputReportSize) send();
    // As with requests; a report's first frame decides.
    if (frames.empty()) reportID = Proto::reportID(message.tags.tag1);
    frames.insert(frames.end(), piece.begin(), piece.end());
  }
  if (plain && !frames.empty()) {
    // Drops the entry made longest ago, even if it was reused since.
    if (made_.size() == madeKept) made_.erase(made_.begin());
    made_.push_back(
        {messages.front().tags, messages.front().value, Proto::wrapReport(reportID, frames)});
    sink_(made_.back().report);
    return;
  }
  send();
}

}  // namespace quillby
