#include "backends/windows/message_loop.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "ports/callbacks.h"

namespace quillby {
namespace {

// Long enough to be "never" (about 292 years on a nanosecond clock would overflow).
constexpr double longestDelay = 100.0 * 365 * 24 * 3600;
// How long the console's handler holds the end of the process off for the loop to close; Windows
// itself ends it after about 5 s of a close and 20 s of a shutdown.
constexpr DWORD closeGraceMilliseconds = 10000;
constexpr const wchar_t* windowClass = L"QuillbyMessageLoop";

std::chrono::steady_clock::duration toDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::clamp(seconds, 0.0, longestDelay)));
}

// How long the wait may sleep for due, in whole milliseconds rounded up: waking early would only
// wait again.
DWORD timeLeft(std::chrono::steady_clock::time_point due) {
  const auto left =
      std::max(due - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  const double milliseconds = std::ceil(std::chrono::duration<double, std::milli>(left).count());
  return static_cast<DWORD>(std::min(milliseconds, static_cast<double>(INFINITE - 1)));
}

// The console's control handler reaches the one loop of the process through this; a handler has no
// argument of its own. Once installed it stays for the life of the process.
struct ConsoleTarget {
  std::mutex mutex;
  std::function<void()> request;  // asks the loop to end; empty once the loop has gone
  HANDLE done = nullptr;          // set once the loop has closed
};

ConsoleTarget& consoleTarget() {
  static ConsoleTarget target;
  return target;
}

BOOL WINAPI consoleControl(DWORD type) {
  auto& target = consoleTarget();
  HANDLE done = nullptr;
  {
    const std::lock_guard lock(target.mutex);
    if (target.request) target.request();
    done = target.done;
  }
  // Ctrl-C and Ctrl-Break only ask; a close, a log-off or a shutdown ends the process as soon as
  // this returns, so it waits for the loop to have closed the headset's link.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && done != nullptr) {
    WaitForSingleObject(done, closeGraceMilliseconds);
  }
  // Handled, also once the loop has gone: a request while the program ends changes nothing.
  return TRUE;
}

}  // namespace

class MessageLoop::HandleRegistration final : public MessageLoop::Watch {
 public:
  HandleRegistration(std::weak_ptr<Shared> shared, std::uint64_t id)
      : shared_(std::move(shared)), id_(id) {}
  // Any thread: a send that finishes late may let go of its reader there.
  ~HandleRegistration() override {
    const auto shared = shared_.lock();
    if (!shared) return;
    HandleEntry gone;
    {
      const std::lock_guard lock(shared->mutex);
      const auto found = shared->handles.find(id_);
      if (found == shared->handles.end()) return;
      gone = std::move(found->second);
      shared->handles.erase(found);
    }
    SetEvent(shared->wake);
  }
  HandleRegistration(const HandleRegistration&) = delete;
  HandleRegistration& operator=(const HandleRegistration&) = delete;

 private:
  std::weak_ptr<Shared> shared_;
  std::uint64_t id_;
};

// Main thread only, as the window's messages are.
class MessageLoop::MessageRegistration final : public MessageLoop::Watch {
 public:
  MessageRegistration(std::weak_ptr<bool> alive, MessageLoop* loop, std::uint64_t id)
      : alive_(std::move(alive)), loop_(loop), id_(id) {}
  ~MessageRegistration() override {
    if (!alive_.expired()) loop_->messages_.erase(id_);
  }
  MessageRegistration(const MessageRegistration&) = delete;
  MessageRegistration& operator=(const MessageRegistration&) = delete;

 private:
  std::weak_ptr<bool> alive_;
  MessageLoop* loop_;
  std::uint64_t id_;
};

MessageLoop::MessageLoop() : shared_(std::make_shared<Shared>()) {
  shared_->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shared_->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = windowProcedure;
  type.hInstance = instance;
  type.lpszClassName = windowClass;
  // Fails harmlessly when a loop made earlier in the process registered it.
  RegisterClassExW(&type);
  // Top-level rather than message-only: only top-level windows receive the system's broadcasts
  // (WM_POWERBROADCAST, WM_ENDSESSION).
  window_ = CreateWindowExW(0, windowClass, L"Quillby", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                            instance, this);

  auto& target = consoleTarget();
  {
    const std::lock_guard lock(target.mutex);
    target.request = [weak = std::weak_ptr<Shared>(shared_)] {
      if (const auto shared = weak.lock()) {
        {
          const std::lock_guard inner(shared->mutex);
          shared->terminationRequested = true;
        }
        SetEvent(shared->wake);
      }
    };
    target.done = shared_->done;
  }
  SetConsoleCtrlHandler(consoleControl, TRUE);
}

MessageLoop::~MessageLoop() {
  close();
  auto& target = consoleTarget();
  {
    const std::lock_guard lock(target.mutex);
    target.request = {};
    target.done = nullptr;
  }
  CloseHandle(shared_->wake);
  CloseHandle(shared_->done);
}

void MessageLoop::close() {
  std::vector<Item> items;
  std::map<std::uint64_t, HandleEntry> handles;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    items = std::move(shared_->items);
    handles = std::move(shared_->handles);
    shared_->items.clear();
    shared_->handles.clear();
  }
  terminationHandler_ = {};
  messages_.clear();
  if (window_ != nullptr) {
    DestroyWindow(std::exchange(window_, nullptr));
  }
  SetEvent(shared_->done);
  // What the work and watches held goes here, outside the lock.
}

LRESULT CALLBACK MessageLoop::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
  auto* loop = reinterpret_cast<MessageLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (loop == nullptr || loop->window_ != window) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return loop->onWindowMessage(message, wParam, lParam);
}

LRESULT MessageLoop::onWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Another program asks this one to end (the installer before it replaces the files, a second
  // copy that takes over): a request to end like Ctrl-C, never the window's own destruction.
  if (message == WM_CLOSE) {
    terminationRequested();
    return 0;
  }
  if (message == WM_ENDSESSION && wParam != FALSE) {
    // The session ends once this returns: the work closes first, as on any request to end.
    terminationRequested();
    while (!quitting_) {
      waitOnce();
      if (!quitting_) runDue();
    }
    return 0;
  }
  std::vector<std::shared_ptr<MessageHandler>> handlers;
  for (const auto& [id, entry] : messages_) {
    if (entry.first == message) handlers.push_back(entry.second);
  }
  if (handlers.empty()) return DefWindowProcW(window_, message, wParam, lParam);
  LRESULT result = 0;
  for (const auto& handler : handlers) result = (*handler)(wParam, lParam);
  return result;
}

void MessageLoop::post(std::function<void()> work) {
  schedule(Clock::now(), std::move(work), 0);
}

void MessageLoop::postAfter(double seconds, std::function<void()> work) {
  schedule(Clock::now() + toDuration(seconds), std::move(work), 0);
}

void MessageLoop::repeat(double period, std::function<void()> work) {
  if (!(period > 0)) return;
  schedule(Clock::now() + toDuration(period), std::move(work), period);
}

MainQueue::TimePoint MessageLoop::now() const {
  return std::chrono::system_clock::now();
}

void MessageLoop::schedule(Clock::time_point due, std::function<void()> work, double period) {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->closed) return;  // nothing would ever run it
    shared_->items.push_back(Item{due, shared_->nextOrder++, std::move(work), period});
    std::push_heap(shared_->items.begin(), shared_->items.end(), Later{});
  }
  SetEvent(shared_->wake);
}

int MessageLoop::run() {
  quitting_ = false;
  while (!quitting_) {
    waitOnce();
    if (!quitting_) runDue();
  }
  return exitStatus_;
}

void MessageLoop::quit(int exitStatus) {
  quitting_ = true;
  exitStatus_ = exitStatus;
}

void MessageLoop::onTerminationRequest(std::function<void()> handler) {
  terminationHandler_ = std::move(handler);
}

void MessageLoop::requestTermination() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->terminationRequested = true;
  }
  SetEvent(shared_->wake);
}

void MessageLoop::terminationRequested() {
  if (terminationHandler_) {
    callCopy(terminationHandler_);
  } else {
    quit(0);
  }
}

void MessageLoop::waitOnce() {
  std::vector<HANDLE> handles{shared_->wake};
  std::vector<std::uint64_t> ids;
  std::optional<Clock::time_point> due;
  {
    const std::lock_guard lock(shared_->mutex);
    for (const auto& [id, entry] : shared_->handles) {
      // The wait takes at most MAXIMUM_WAIT_OBJECTS - 1 handles beside the message queue.
      if (handles.size() + 1 >= MAXIMUM_WAIT_OBJECTS) break;
      handles.push_back(entry.handle);
      ids.push_back(id);
    }
    if (!shared_->items.empty()) due = shared_->items.front().due;
  }
  const DWORD woke = MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(),
                                                 due ? timeLeft(*due) : INFINITE, QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
  // The wait took the signal of the handle that woke it (an auto-reset event's is gone now); the
  // others are asked again below.
  const std::size_t wokeBy =
      woke > WAIT_OBJECT_0 && woke < WAIT_OBJECT_0 + handles.size() ? woke - WAIT_OBJECT_0 : 0;

  if (!dispatchMessages() || !serveTermination()) return;
  // Run out, none was signalled; one signalled since ends the next wait at once.
  if (woke == WAIT_TIMEOUT) return;
  for (std::size_t i = 1; i < handles.size(); ++i) {
    if (i != wokeBy && WaitForSingleObject(handles[i], 0) != WAIT_OBJECT_0) continue;
    std::shared_ptr<std::function<void()>> signalled;
    {
      const std::lock_guard lock(shared_->mutex);
      // Let go of by an earlier callback: nothing more for it.
      const auto found = shared_->handles.find(ids[i - 1]);
      if (found == shared_->handles.end()) continue;
      signalled = found->second.signalled;
    }
    (*signalled)();
    if (quitting_) return;
  }
}

bool MessageLoop::dispatchMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (quitting_) return false;
  }
  return true;
}

bool MessageLoop::serveTermination() {
  bool terminate = false;
  {
    const std::lock_guard lock(shared_->mutex);
    terminate = std::exchange(shared_->terminationRequested, false);
  }
  if (terminate) terminationRequested();
  return !quitting_;
}

void MessageLoop::runDue() {
  std::uint64_t limit = 0;
  {
    const std::lock_guard lock(shared_->mutex);
    limit = shared_->nextOrder;
  }
  while (!quitting_) {
    Item item;
    {
      const std::lock_guard lock(shared_->mutex);
      auto& items = shared_->items;
      if (items.empty() || items.front().due > Clock::now() || items.front().order >= limit) return;
      std::pop_heap(items.begin(), items.end(), Later{});
      item = std::move(items.back());
      items.pop_back();
    }
    item.work();
    if (item.period > 0) {
      const std::lock_guard lock(shared_->mutex);
      if (shared_->closed) continue;
      // Late (the machine slept, the loop was busy): once now, then a period from now.
      item.due += toDuration(item.period);
      if (const auto now = Clock::now(); item.due <= now) item.due = now + toDuration(item.period);
      item.order = shared_->nextOrder++;
      shared_->items.push_back(std::move(item));
      std::push_heap(shared_->items.begin(), shared_->items.end(), Later{});
    }
  }
}

std::unique_ptr<MessageLoop::Watch> MessageLoop::watchHandle(HANDLE handle,
                                                             std::function<void()> signalled) {
  std::uint64_t id = 0;
  {
    const std::lock_guard lock(shared_->mutex);
    id = shared_->nextWatch++;
    if (!shared_->closed) {
      shared_->handles.emplace(
          id, HandleEntry{handle, std::make_shared<std::function<void()>>(std::move(signalled))});
    }
  }
  SetEvent(shared_->wake);
  return std::make_unique<HandleRegistration>(shared_, id);
}

std::unique_ptr<MessageLoop::Watch> MessageLoop::watchMessage(UINT message,
                                                              MessageHandler handler) {
  const auto id = nextMessage_++;
  messages_.emplace(id,
                    std::make_pair(message, std::make_shared<MessageHandler>(std::move(handler))));
  return std::make_unique<MessageRegistration>(alive_, this, id);
}

}  // namespace quillby
