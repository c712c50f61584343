#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ports/event_loop.h"

namespace quillby {

// The process's main loop on Windows: a thread's message queue with a hidden window of its own,
// plus posted work, timers and waits on handles (the events of overlapped reads), all on the
// thread that made it. One per process. Between them the thread sleeps in
// MsgWaitForMultipleObjects.
//
// The console's Ctrl-C, Ctrl-Break and close, the end of the session (WM_ENDSESSION) and WM_CLOSE
// sent to the loop's window by another program are requests to end. While one is being served the
// process is not ended under it: the console's handler holds the system's end off until the loop
// has closed (Windows allows a few seconds), and a second Ctrl-C changes nothing.
class MessageLoop final : public EventLoop {
 public:
  MessageLoop();
  ~MessageLoop() override;
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Let go of to stop the callbacks it was given; from any thread.
  class Watch {
   public:
    virtual ~Watch() = default;
  };

  void post(std::function<void()> work) override;
  void postAfter(double seconds, std::function<void()> work) override;
  // A period of 0 or less, or not a number, would never let the loop rest: not installed.
  void repeat(double period, std::function<void()> work) override;
  TimePoint now() const override;

  int run() override;
  void quit(int exitStatus) override;
  void onTerminationRequest(std::function<void()> handler) override;
  void close() override;

  // signalled runs on the loop each time handle is signalled, until the watch is let go. For an
  // event that stays set (a manual-reset event), whoever owns it resets it, or it runs again.
  std::unique_ptr<Watch> watchHandle(HANDLE handle, std::function<void()> signalled);
  // handler runs on the loop for each message of this number that reaches the loop's window
  // (WM_POWERBROADCAST, WM_DEVICECHANGE, a tray's own), until the watch is let go; its result is
  // the message's.
  using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
  std::unique_ptr<Watch> watchMessage(UINT message, MessageHandler handler);
  // The loop's hidden top-level window: never shown, it receives what the system broadcasts.
  HWND window() const { return window_; }

  // What the console's control handler does, for tests: a request to end, as if one had come.
  void requestTermination();

 private:
  using Clock = std::chrono::steady_clock;
  struct Item {
    Clock::time_point due;
    std::uint64_t order = 0;
    std::function<void()> work;
    double period = 0;  // > 0 for a repeating timer
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };
  struct HandleEntry {
    HANDLE handle = nullptr;
    std::shared_ptr<std::function<void()>> signalled;
  };
  // What other threads reach, also through watches that outlive the loop.
  struct Shared {
    std::mutex mutex;
    std::vector<Item> items;  // a heap ordered by Later
    std::uint64_t nextOrder = 0;
    std::map<std::uint64_t, HandleEntry> handles;
    std::uint64_t nextWatch = 0;
    bool closed = false;
    bool terminationRequested = false;
    // Wakes the wait, from any thread (an auto-reset event).
    HANDLE wake = nullptr;
    // Set once the loop has closed: the console's handler may let the system end the process.
    HANDLE done = nullptr;
  };
  class HandleRegistration;
  class MessageRegistration;

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void schedule(Clock::time_point due, std::function<void()> work, double period);
  void waitOnce();
  // Both false once the loop quits.
  bool dispatchMessages();
  bool serveTermination();
  void runDue();
  void terminationRequested();

  const std::shared_ptr<Shared> shared_;
  HWND window_ = nullptr;
  std::map<std::uint64_t, std::pair<UINT, std::shared_ptr<MessageHandler>>> messages_;
  std::uint64_t nextMessage_ = 0;
  std::function<void()> terminationHandler_;
  bool quitting_ = false;
  int exitStatus_ = 0;
  // Tells message watches that outlive the loop that it has gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillby
