#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "protocol/proto.h"

namespace quillby {

// A model of the Loop120 dongle and the headset behind it, speaking only the dongle's frames. It
// reads the output reports it is given and answers with input reports (a report ID byte, the
// frames, zero fill up to 512 bytes) through its sink, after configurable delays measured on the
// thread it is given through post. All state lives on that thread: receive() may be called from
// any thread and hops there first; the knobs and queries belong to that thread. Depends on the
// protocol only, so that every platform's tests can drive it. Held by std::shared_ptr.
class DongleEmulator : public std::enable_shared_from_this<DongleEmulator> {
 public:
  using Sink = std::function<void(Bytes)>;
  // Runs work on the emulator's thread, seconds from now (0: as soon as possible, in order).
  using Post = std::function<void(double seconds, std::function<void()> work)>;

  explicit DongleEmulator(Post post, Sink sink = {});

  // Where input reports go.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // One output report from the host.
  void receive(std::span<const std::uint8_t> outputReport);
  // Told of every output report as it arrives, on the caller's thread, before the hop.
  std::function<void(std::span<const std::uint8_t>)> onReceive = [](std::span<const std::uint8_t>) {
  };

  // Switching the headset pushes the connection state; switching it off also takes the link down.
  void setHeadsetOn(bool on);
  // 0 to 9 are levels; 10 and above are codes the host does not recognise.
  void setBatteryCode(std::uint8_t code) { batteryCode_ = code; }
  // The headset's 6-byte address, the only one a connect request may name.
  void setAddress(Bytes address) { address_ = std::move(address); }
  // Seconds from a request to its answer (0.05 at first).
  void setAnswerDelay(double seconds) { answerDelay_ = seconds; }
  // Seconds from a connection query to its answer; none: as every other answer.
  void setConnectionAnswerDelay(std::optional<double> seconds) { connectionDelay_ = seconds; }
  // Seconds from a connect request to the link coming up (0.2 at first).
  void setLinkDelay(double seconds) { linkDelay_ = seconds; }

  // Faults. Silent: nothing at all goes out, answers and pushes alike.
  void setSilent(bool silent) { silent_ = silent; }
  // Junk bytes before and after every frame, in the report.
  void setJunkAroundFrames(bool junk) { junk_ = junk; }
  // Every frame goes out with a wrong checksum.
  void setDamagedChecksum(bool damaged) { damaged_ = damaged; }
  // Answers that fall due at the same moment go out together, several frames in one input report.
  void setCombineAnswers(bool combine) { combine_ = combine; }
  // Connect requests are ignored; the link stays down.
  void setRefuseLink(bool refuse) { refuseLink_ = refuse; }
  // The battery query is answered even while the headset is off (otherwise it is not).
  void setBatteryWhileOff(bool answer) { batteryWhileOff_ = answer; }

  bool headsetOn() const { return headsetOn_; }
  bool linkUp() const { return linkUp_; }
  std::uint8_t batteryCode() const { return batteryCode_; }
  const Bytes& address() const { return address_; }
  // The tag pairs of the latest frames received, in order of arrival: at most keptReceived().
  std::vector<std::pair<std::int64_t, std::int64_t>> received() const {
    return {received_.begin(), received_.end()};
  }
  // How many tag pairs received() keeps (1024 at first); 0 keeps none.
  void keepReceived(std::size_t latest);
  std::size_t keptReceived() const { return keepReceived_; }

 private:
  // What one outgoing frame carries; framed and wrapped only when it is sent.
  struct Message {
    Proto::TagPair tags;
    Bytes value;
  };

  void handle(const std::vector<Proto::Reply>& requests);
  void answerLater(std::function<Message()> makeMessage);
  void answerLater(double seconds, std::function<Message()> makeMessage);
  void connect(const Bytes& value);
  void disconnect(const Bytes& value);
  bool namesOurAddress(const Bytes& value) const;
  void pushConnection();
  void pushLink();
  void emit(std::vector<Message> messages);
  void flushCombined();

  const Post post_;
  Sink sink_;
  bool headsetOn_ = true;
  bool linkUp_ = false;
  std::uint8_t batteryCode_ = 7;
  Bytes address_{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  double answerDelay_ = 0.05;
  std::optional<double> connectionDelay_;
  double linkDelay_ = 0.2;
  bool silent_ = false;
  bool junk_ = false;
  bool damaged_ = false;
  bool combine_ = false;
  bool refuseLink_ = false;
  bool batteryWhileOff_ = false;
  struct Made {
    Proto::TagPair tags;
    Bytes value;
    Bytes report;
  };

  std::vector<Message> combined_;  // answers waiting to share a report
  std::vector<Made> made_;         // the latest plain answers, with their reports
  std::deque<std::pair<std::int64_t, std::int64_t>> received_;
  std::size_t keepReceived_ = 1024;
};

}  // namespace quillby
