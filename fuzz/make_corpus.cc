// Writes the seed corpora of the fuzz targets from the dongle emulator's own reports:
//   make_corpus DIR   (DIR/frame_parser_fuzzer/..., DIR/monitor_fuzzer/...)
// The output depends on nothing but the emulator, so a run over the committed corpus changes no
// file unless the emulator's answers changed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emulator/dongle_emulator.h"
#include "monitor_ops.h"
#include "protocol/proto.h"

namespace quillby {
namespace {

using fuzz::Op;
namespace fs = std::filesystem;

const Bytes headsetAddress{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

// The emulator on a virtual clock, in milliseconds; its reports become monitor operations, each
// after the time that passed since the one before.
class Story {
 public:
  // Both callbacks capture this, so a Story must stay where it was built: pass it by reference,
  // don't copy or move it.
  Story() {
    emulator_ = std::make_shared<DongleEmulator>(
        [this](double seconds, std::function<void()> work) {
          // Adding 0.5 rounds to the nearest millisecond: 0.0996 s is 99.6, plus 0.5 is 100.1, cut
          // to 100.
          const auto due = now_ + static_cast<std::uint32_t>(seconds * 1000 + 0.5);
          // The sequence number keeps work due in the same millisecond in the order it was queued.
          // With the due time alone as key, emplace would drop the second piece.
          queue_.emplace(std::pair(due, sequence_++), std::move(work));
        },
        [this](Bytes report) { reports_.push_back(std::move(report)); });
  }

  DongleEmulator& emulator() { return *emulator_; }
  const std::vector<Bytes>& reports() const { return reports_; }
  Bytes ops() const { return ops_.out; }

  void op(Op value) { ops_.op(value); }
  void op(Op value, std::uint8_t argument) {
    ops_.op(value);
    // The argument must directly follow its operation, as the fuzzer reads it straight after the
    // operation byte.
    ops_.u8(argument);
  }
  // Writes no operation itself. Work the emulator schedules in reply is recorded when a later wait
  // runs it.
  void send(const Bytes& request) { emulator_->receive(request); }
  // Something done to the emulator that may push a report at once.
  void act(const std::function<void(DongleEmulator&)>& change) {
    const auto before = reports_.size();
    change(*emulator_);
    for (auto i = before; i < reports_.size(); ++i) record(reports_[i]);
  }

  // Runs the queued work due within the span, then passes the rest of the time. A report 300 ms
  // into a wait of 1 s becomes advance 300, report, advance 700.
  void wait(double seconds) {
    const auto end = now_ + static_cast<std::uint32_t>(seconds * 1000 + 0.5);
    // The queue is looked at afresh on each pass, so work queued by other work still runs in this
    // wait if it is due by the end, the end itself included.
    while (!queue_.empty() && queue_.begin()->first.first <= end) {
      // Taken out before it runs, so the work may queue more while its own function stays alive in
      // the node.
      auto node = queue_.extract(queue_.begin());
      // The clock moves before the work runs, so that delays it asks for count from its due time.
      now_ = node.key().first;
      const auto before = reports_.size();
      node.mapped()();
      for (auto i = before; i < reports_.size(); ++i) record(reports_[i]);
    }
    now_ = end;
    if (now_ > recorded_) ops_.advance(now_ - recorded_);
    recorded_ = now_;
  }

 private:
  // Reports at the same instant get no advance between them, since the first one brings recorded_
  // up to now_.
  void record(const Bytes& report) {
    if (now_ > recorded_) ops_.advance(now_ - recorded_);
    recorded_ = now_;
    ops_.report(trimmed(report));
  }

  // The report ID and its frames with a little of the zero fill: the rest adds nothing.
  static Bytes trimmed(const Bytes& report) {
    std::size_t end = 1;
    // Steps from frame to frame while a whole 12-byte header fits. The length is little-endian at
    // offsets 8 and 9: 2A 00 is 42, so a first frame moves the end from 1 to 55.
    while (end + 12 <= report.size() && report[end] == 0xA5 && report[end + 1] == 0x5A) {
      end += 12 + report[end + 8] + (std::size_t{report[end + 9]} << 8);
    }
    if (end == 1) return report;  // junk around the frames: keep it all
    // The length field isn't compared with the report's size above, so min keeps the copied range
    // inside the report.
    return Bytes(report.begin(),
                 report.begin() + static_cast<std::ptrdiff_t>(std::min(end + 4, report.size())));
  }

  // now_ is the virtual clock and recorded_ the moment the written operations have reached; their
  // difference is the next advance.
  std::uint32_t now_ = 0, recorded_ = 0, sequence_ = 0;
  // Ordered by due time, then by sequence number, so the first entry is the next to run.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::function<void()>> queue_;
  std::shared_ptr<DongleEmulator> emulator_;
  std::vector<Bytes> reports_;
  fuzz::OpWriter ops_;
};

// The attach path: connection, link status, opening the link, the first reading.
void firstReading(Story& story) {
  // Only the monitor's side goes into the operations. The requests below go to the emulator alone,
  // and just its reports and the time between them are recorded.
  story.op(Op::dongleAttached);
  story.wait(1.0);
  story.send(Proto::connectionRequest());
  story.wait(1.0);
  story.send(Proto::sppStatusRequest());
  story.wait(0.1);
  story.send(Proto::sppConnectRequest(headsetAddress));
  story.wait(0.5);
  story.send(Proto::batteryRequest());
  story.wait(0.1);
}

void write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace
}  // namespace quillby

int main(int argc, char** argv) {
  using namespace quillby;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path reportDir = root / "frame_parser_fuzzer", storyDir = root / "monitor_fuzzer";
  fs::create_directories(reportDir);
  fs::create_directories(storyDir);

  std::vector<Bytes> reports;
  // Stories are saved with trimmed reports, but the reports gathered here are whole. The linear
  // search drops repeats across stories and keeps first-seen order, which the numbered file names
  // rely on.
  auto keep = [&](const std::string& name, const Story& story) {
    write(storyDir / name, story.ops());
    for (const auto& report : story.reports()) {
      if (std::find(reports.begin(), reports.end(), report) == reports.end()) {
        reports.push_back(report);
      }
    }
  };
  constexpr std::uint8_t staleIndex = 6;  // boundaryMilliseconds: 180 s
  constexpr std::uint8_t dongleAttachedFlag = 0x01;

  {
    Story story;
    firstReading(story);
    for (int poll = 0; poll < 4; ++poll) {
      story.op(Op::tick);
      story.send(Proto::connectionRequest());
      story.wait(15);
    }
    story.op(Op::batteryTimer);
    story.send(Proto::batteryRequest());
    story.wait(0.1);
    // Written straight into the operations: the story's own clock and the emulator stand still,
    // which does no harm as no wait follows. The tick after it then meets a reading at least 180 s
    // old.
    story.op(Op::advanceBy, staleIndex);
    story.op(Op::tick);
    keep("first_reading", story);
  }
  {
    Story story;
    firstReading(story);
    story.act([](DongleEmulator& emulator) { emulator.setHeadsetOn(false); });
    // The timer and the refresh both come while the headset is off, before it is turned on again
    // further down.
    story.op(Op::batteryTimer);
    story.op(Op::refresh);
    story.send(Proto::connectionRequest());
    story.wait(0.3);
    story.act([](DongleEmulator& emulator) { emulator.setBatteryWhileOff(true); });
    story.send(Proto::batteryRequest());
    story.wait(0.1);
    story.act([](DongleEmulator& emulator) { emulator.setHeadsetOn(true); });
    story.wait(1.0);
    story.send(Proto::sppStatusRequest());
    story.wait(0.1);
    keep("headset_off_and_on", story);
  }
  {
    Story story;
    // 0x01 sets only the attached flag: shifted right by one it is 0, which selects no problem,
    // and the notice and other-app bits are clear.
    story.op(Op::surroundings, dongleAttachedFlag);
    story.act([](DongleEmulator& emulator) { emulator.setBatteryCode(12); });
    firstReading(story);
    keep("unrecognised_code", story);
  }
  {
    Story story;
    story.act([](DongleEmulator& emulator) { emulator.setCombineAnswers(true); });
    story.op(Op::dongleAttached);
    story.wait(1.0);
    // No wait between the three requests, so their answers can fall together.
    story.send(Proto::connectionRequest());
    story.send(Proto::sppStatusRequest());
    story.send(Proto::batteryRequest());
    story.wait(0.1);
    keep("combined_answers", story);
  }
  {
    Story story;
    story.act([](DongleEmulator& emulator) { emulator.setJunkAroundFrames(true); });
    firstReading(story);
    // Turned on only after the attach path, so the damaged answer meets a monitor that has already
    // been through it.
    story.act([](DongleEmulator& emulator) { emulator.setDamagedChecksum(true); });
    story.send(Proto::batteryRequest());
    story.wait(0.1);
    keep("junk_and_damage", story);
  }
  {
    Story story;
    firstReading(story);
    // Removal and return have no advance between them, so the monitor sees both at the same
    // instant.
    story.op(Op::dongleRemoved);
    story.op(Op::dongleAttached);
    story.wait(1.0);
    story.send(Proto::connectionRequest());
    story.wait(0.1);
    keep("dongle_removed", story);
  }

  int index = 0;
  for (const auto& report : reports) {
    char name[32];
    std::snprintf(name, sizeof name, "report_%02d", index++);
    write(reportDir / name, report);
  }
  return 0;
}
