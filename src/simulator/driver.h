#pragma once

#include <chrono>

#include "backends/sim/virtual_main_loop.h"
#include "simulator/run_loop.h"

namespace quillby {

// Moves time for a simulated world: virtual time that jumps, or the real clock.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual void wait(double seconds) = 0;
  // Runs what is due now.
  virtual void settle() = 0;
  virtual double elapsed() const = 0;
  // Seconds that may still pass: a longer wait is refused rather than cut short.
  virtual double remaining() const = 0;
};

class VirtualDriver final : public Driver {
 public:
  explicit VirtualDriver(VirtualMainLoop& loop) : loop_(loop) {}
  // What is still waiting at the end holds the application, which holds the loop.
  ~VirtualDriver() override { loop_.discardPending(); }
  VirtualDriver(const VirtualDriver&) = delete;
  VirtualDriver& operator=(const VirtualDriver&) = delete;

  void wait(double seconds) override { loop_.advance(seconds); }
  void settle() override { loop_.runUntilIdle(); }
  double elapsed() const override { return loop_.elapsed(); }
  double remaining() const override { return loop_.remaining(); }

 private:
  VirtualMainLoop& loop_;
};

class RealDriver final : public Driver {
 public:
  explicit RealDriver(RunLoop& loop) : loop_(loop), start_(std::chrono::steady_clock::now()) {}

  void wait(double seconds) override {
    loop_.postAfter(seconds, [this] { loop_.stop(); });
    loop_.run();
  }
  void settle() override { wait(0); }
  double elapsed() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  // The built-in story waits seconds at a time; a day is more than it ever needs.
  double remaining() const override { return 24 * 3600; }

 private:
  RunLoop& loop_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quillby
