#include "emulator/dongle_emulator.h"

#include <algorithm>

namespace quillby {
namespace {

constexpr std::size_t inputReportSize = 512;
const Bytes junkBefore{0x00, 0xA5, 0x13, 0x37};
const Bytes junkAfter{0xA5, 0x5A, 0xFF};

// The request tag pairs the dongle knows.
constexpr std::int64_t connectionTags[] = {17, 9};
constexpr std::int64_t linkStatusTags[] = {17, 7};
constexpr std::int64_t batteryTags[] = {2, 3};
constexpr std::int64_t connectTags[] = {16, 5};
constexpr std::int64_t disconnectTags[] = {16, 6};

bool is(const Proto::Reply& reply, const std::int64_t (&tags)[2]) {
  return reply.tag1 == tags[0] && reply.tag2 == tags[1];
}

std::uint8_t flag(bool value) {
  return value ? 1 : 0;
}

}  // namespace

DongleEmulator::DongleEmulator(Post post, Sink sink)
    : post_(std::move(post)), sink_(std::move(sink)) {}

void DongleEmulator::receive(const Bytes& outputReport) {
  onReceive(outputReport);
  post_(0, [weak = weak_from_this(), outputReport] {
    if (const auto self = weak.lock()) self->handle(outputReport);
  });
}

void DongleEmulator::handle(const Bytes& outputReport) {
  for (const auto& request : Proto::parseFrames(outputReport)) {
    received_.emplace_back(request.tag1, request.tag2);
    if (is(request, connectionTags)) {
      answerLater([this] { return Proto::frame(17, 0x8009, Bytes{flag(headsetOn_)}); });
    } else if (is(request, linkStatusTags)) {
      answerLater([this] {
        Bytes value{Proto::controlProfile[0], Proto::controlProfile[1], flag(linkUp_)};
        value.insert(value.end(), address_.begin(), address_.end());
        return Proto::frame(17, 0x8007, value);
      });
    } else if (is(request, batteryTags)) {
      if (headsetOn_ || batteryWhileOff_) {
        answerLater([this] { return Proto::frame(2, 0x8003, Bytes{0, batteryCode_}); });
      }
    } else if (is(request, connectTags)) {
      connect(request.value);
    } else if (is(request, disconnectTags)) {
      disconnect(request.value);
    }
  }
}

void DongleEmulator::answerLater(std::function<Bytes()> makeFrame) {
  post_(answerDelay_, [weak = weak_from_this(), makeFrame = std::move(makeFrame)] {
    const auto self = weak.lock();
    if (!self) return;
    if (!self->combine_) {
      self->emit({makeFrame()});
      return;
    }
    // The first answer due at a moment waits one turn of the queue for the others due with it.
    if (self->combined_.empty()) {
      self->post_(0, [weak] {
        if (const auto again = weak.lock()) again->flushCombined();
      });
    }
    self->combined_.push_back(makeFrame());
  });
}

void DongleEmulator::flushCombined() {
  auto frames = std::move(combined_);
  combined_.clear();
  emit(std::move(frames));
}

bool DongleEmulator::namesOurAddress(const Bytes& value) const {
  return value.size() >= address_.size() &&
         std::equal(address_.begin(), address_.end(), value.begin());
}

void DongleEmulator::connect(const Bytes& value) {
  if (!namesOurAddress(value)) return;
  post_(linkDelay_, [weak = weak_from_this()] {
    const auto self = weak.lock();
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
  value.resize(6, 0);
  value.push_back(flag(headsetOn_));
  value.push_back(0);
  emit({Proto::frame(18, 1, value)});
}

void DongleEmulator::pushLink() {
  Bytes value = address_;
  value.resize(6, 0);
  value.insert(value.end(),
               {Proto::controlProfile[0], Proto::controlProfile[1], flag(linkUp_), 0, 0, 0});
  emit({Proto::frame(18, 2, value)});
}

void DongleEmulator::emit(std::vector<Bytes> frames) {
  if (silent_ || frames.empty() || !sink_) return;
  Bytes report;
  auto send = [&] {
    if (report.empty()) return;
    report.resize(std::max(report.size(), inputReportSize), 0);
    sink_(std::move(report));
    report.clear();
  };
  for (auto& frame : frames) {
    if (damaged_ && frame.size() > 10) frame[10] ^= 0xFF;
    Bytes piece;
    if (junk_) piece = junkBefore;
    piece.insert(piece.end(), frame.begin(), frame.end());
    if (junk_) piece.insert(piece.end(), junkAfter.begin(), junkAfter.end());
    if (!report.empty() && report.size() + piece.size() > inputReportSize) send();
    if (report.empty()) {
      // As with requests: report ID 0x14 when the frame's first tag is 2 (its low bytes are frame
      // bytes 28 and 29), 0x12 otherwise.
      const bool battery = frame.size() > 29 && frame[28] == 2 && frame[29] == 0;
      report.push_back(battery ? 0x14 : 0x12);
    }
    report.insert(report.end(), piece.begin(), piece.end());
  }
  send();
}

}  // namespace quillby
