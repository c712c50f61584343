/*
 * Times two parts of the frame codec apart, each over 512 bytes: parsing a battery report, and the
 * checksum alone.
 */
#include <benchmark/benchmark.h>

#include "battery_report.h"
#include "protocol/proto.h"

namespace quillby {
namespace {

void BM_ParseFrames512(benchmark::State& state) {
  const auto report = bench::batteryInputReport();
  for (auto _ : state) benchmark::DoNotOptimize(Proto::parseFrames(report));
}
BENCHMARK(BM_ParseFrames512);

void BM_Crc16Over512(benchmark::State& state) {
  Bytes bytes(512);
  // A varying pattern cut to 8 bits: index 9 gives 279, stored as 23.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(Proto::crc16(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 512);
}
BENCHMARK(BM_Crc16Over512);

}  // namespace
}  // namespace quillby
