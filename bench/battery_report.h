#pragma once

#include "protocol/proto.h"

namespace quillby::bench {

// One 512-byte battery input report as the dongle delivers it: report ID, frame, zero fill.
inline Bytes batteryInputReport() {
  constexpr auto tags = Proto::Tags::batteryAnswer;
  return Proto::wrapReport(Proto::reportID(tags.tag1), Proto::frame(tags, Bytes{0x00, 0x07}));
}

}  // namespace quillby::bench
