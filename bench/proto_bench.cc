#include <benchmark/benchmark.h>

#include "protocol/proto.h"

namespace quillby {
namespace {

Bytes batteryReport() {
  Bytes report(512, 0);
  report[0] = 0x14;
  const auto frame = Proto::frame(2, 0x8003, Bytes{0x00, 0x07});
  std::copy(frame.begin(), frame.end(), report.begin() + 1);
  return report;
}

void BM_ParseFrames512(benchmark::State& state) {
  const auto report = batteryReport();
  for (auto _ : state) benchmark::DoNotOptimize(Proto::parseFrames(report));
}
BENCHMARK(BM_ParseFrames512);

void BM_Crc16Over512(benchmark::State& state) {
  Bytes bytes(512);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(Proto::crc16(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 512);
}
BENCHMARK(BM_Crc16Over512);

}  // namespace
}  // namespace quillby
