#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "ports/work_queue.h"
#include "protocol/proto.h"

namespace quillby {

// Runs a blocking transmit off the caller's thread, with at most maxPending sends unfinished at
// once; a send beyond that is refused. Always held by std::shared_ptr: queued work keeps the
// sender alive until every accepted transmit has run and every completion has been posted.
class BoundedSender : public std::enable_shared_from_this<BoundedSender> {
 public:
  struct Outcome {
    enum class Kind { failed, sent, dropped };
    Kind kind;
    // Only for failed: the platform's status or error number, as a HID result carries it (an
    // unsigned 32-bit Windows error code as well as a negative 32-bit status), and the system's
    // description of it when it has one.
    std::int64_t code = 0;
    std::string description;

    static Outcome failed(std::int64_t code, std::string description = {}) {
      return Outcome{Kind::failed, code, std::move(description)};
    }
    static Outcome sent() { return Outcome{Kind::sent}; }
    static Outcome dropped() { return Outcome{Kind::dropped}; }

    friend bool operator==(const Outcome& a, const Outcome& b) {
      return a.kind == b.kind &&
             (a.kind != Kind::failed || (a.code == b.code && a.description == b.description));
    }
  };

  // Writes one report and tells how it went: sent, or failed with the platform's words. Whatever it
  // returns is the send's outcome.
  using Transmit = std::function<Outcome(const Bytes&)>;

  // workQueue null: a serial queue of its own labelled "local.quillby.send". replyQueue is where
  // completions run (the main queue); it is required.
  BoundedSender(Transmit transmit, std::int64_t maxPending, std::shared_ptr<WorkQueue> workQueue,
                std::shared_ptr<WorkQueue> replyQueue);

  // The completion runs exactly once, on the reply queue, never inside send().
  void send(Bytes bytes, std::function<void(Outcome)> completion);
  // Transmits behind whatever is queued and waits at most timeout seconds for it; true when the
  // transmit finished in time, whatever its outcome. Not counted against maxPending. Must not be
  // called on the work queue.
  bool sendAndWait(Bytes bytes, double timeout);

 private:
  const std::int64_t maxPending_;
  const std::shared_ptr<WorkQueue> workQueue_;
  const std::shared_ptr<WorkQueue> replyQueue_;
  const Transmit transmit_;
  std::mutex lock_;
  std::int64_t pending_ = 0;  // accepted sends whose transmit has not returned
};

}  // namespace quillby
