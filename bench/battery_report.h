#pragma once

#include <algorithm>

#include "protocol/proto.h"

namespace quillby::bench {

// One 512-byte battery input report as the dongle delivers it: report ID, frame, zero fill.
inline Bytes batteryInputReport() {
  Bytes report(512, 0);
  report[0] = 0x14;
  const auto frame = Proto::frame(2, 0x8003, Bytes{0x00, 0x07});
  std::copy(frame.begin(), frame.end(), report.begin() + 1);
  return report;
}

}  // namespace quillby::bench
