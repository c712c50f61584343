/*
 * Replays history entries in the order given and cuts the outcome down to the requested days.
 * build() feeds each entry to a Tracer, which keeps one stretch open while readings follow each
 * other and closes it when the headset goes off, an entry names no headset or the clock steps
 * back. finish() must follow the last add(), or the stretch still open is lost. Clipping comes
 * last, so a level read before the window can still show at its start.
 */
#include "history/history_chart_builder.h"

#include <algorithm>
#include <utility>

namespace quillby::HistoryChartBuilder {
namespace {

// Codes count from 0: code 0 gives 10 and code 4 gives 50.
int percentOf(int level) {
  return (level + 1) * 10;
}

// Follows the entries and collects the stretches and charges, unclipped.
class Tracer {
 public:
  explicit Tracer(const std::string& headset) : headset_(headset) {}

  void add(const HistoryEntry& entry) {
    if (lastTime_ && entry.time < *lastTime_) close(*lastTime_);  // a clock set back
    // Entries of other headsets move this time on too, so it tells how far the whole history
    // reaches.
    lastTime_ = entry.time;
    if (entry.headset.empty()) {
      close(entry.time);
      return;
    }
    if (entry.headset != headset_) return;
    switch (entry.kind) {
      case HistoryEntry::Kind::reading:
        if (entry.level) reading(percentOf(*entry.level), entry.time);
        break;
      case HistoryEntry::Kind::headsetOff:
        close(entry.time);
        break;
      default:
        break;
    }
  }

  void finish(TimePoint end) {
    if (isOpen()) close(std::max(end, open_.points.back().time));
  }

  std::vector<HistoryChart::Stretch> stretches;
  std::vector<HistoryChart::Charge> charges;
  std::optional<TimePoint> firstReading;
  std::optional<TimePoint> lastTime() const { return lastTime_; }

 private:
  void reading(int percent, TimePoint time) {
    if (!firstReading || time < *firstReading) firstReading = time;
    // lastPercent_ outlives close(), so a rise across a gap counts: 40 before the headset went off
    // and 80 after gives one charge from 40 to 80, at the later reading's time.
    if (lastPercent_ && percent > *lastPercent_) charges.push_back({time, *lastPercent_, percent});
    lastPercent_ = percent;
    // A repeated percentage adds no point; the last one holds until the stretch's end.
    if (!isOpen()) {
      open_ = HistoryChart::Stretch{{{time, percent}}, time};
    } else if (open_.points.back().percent != percent) {
      open_.points.push_back({time, percent});
    }
  }

  void close(TimePoint end) {
    if (!isOpen()) return;
    open_.end = std::max(end, open_.points.back().time);
    // The exchange leaves open_ without points, so isOpen() is false again.
    stretches.push_back(std::exchange(open_, {}));
  }

  // A stretch always has its first point: one without points is none. Not an optional stretch,
  // whose vector GCC 14 takes to be used uninitialized where it is moved out.
  bool isOpen() const { return !open_.points.empty(); }

  // A reference, so the string must outlive the tracer.
  const std::string& headset_;
  HistoryChart::Stretch open_;  // the stretch being followed, if isOpen()
  std::optional<int> lastPercent_;
  std::optional<TimePoint> lastTime_;
};

// The part of a stretch within [start, end]; none when nothing of it is.
std::optional<HistoryChart::Stretch> clipped(const HistoryChart::Stretch& stretch, TimePoint start,
                                             TimePoint end) {
  if (stretch.end < start || stretch.points.front().time > end) return std::nullopt;
  HistoryChart::Stretch out;
  out.end = std::min(stretch.end, end);
  for (std::size_t i = 0; i < stretch.points.size(); ++i) {
    const auto& point = stretch.points[i];
    if (point.time > end) break;
    const bool last = i + 1 == stretch.points.size();
    // With 60 % at 08:00, 50 % at 10:00 and a start of 09:00, the points become 60 % at 09:00 and
    // 50 % at 10:00. A next point exactly at the start replaces the held one.
    if (point.time < start) {
      // The level held at the start shows from the start.
      if (last || stretch.points[i + 1].time > start) out.points.push_back({start, point.percent});
      continue;
    }
    out.points.push_back(point);
  }
  if (out.points.empty()) return std::nullopt;
  return out;
}

}  // namespace

HistoryChart build(std::span<const HistoryEntry> entries, const Request& request) {
  HistoryChart chart;
  chart.days = request.days;
  chart.end = request.now;
  chart.start = request.now - std::chrono::hours(24) * request.days;
  chart.lowPercent = request.lowPercent;
  if (request.criticalPercent != request.lowPercent) {
    chart.criticalPercent = request.criticalPercent;
  }

  Tracer tracer(request.headset);
  for (const auto& entry : entries) tracer.add(entry);
  // Without a live level, an open stretch runs only to the last entry's time, whichever headset
  // that entry was for.
  tracer.finish(request.live ? request.now : tracer.lastTime().value_or(request.now));

  // Not clipped: it may lie before the chart's start.
  chart.firstReading = tracer.firstReading;
  for (const auto& stretch : tracer.stretches) {
    if (auto part = clipped(stretch, chart.start, chart.end)) {
      chart.stretches.push_back(std::move(*part));
    }
  }
  for (const auto& charge : tracer.charges) {
    if (charge.time >= chart.start && charge.time <= chart.end) chart.charges.push_back(charge);
  }
  if (request.minutesLeft && request.percent) {
    chart.now = HistoryChart::Point{request.now, *request.percent};
    chart.emptyAt =
        request.now + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                          std::chrono::duration<double, std::ratio<60>>(*request.minutesLeft));
  }
  return chart;
}

}  // namespace quillby::HistoryChartBuilder
