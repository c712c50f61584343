// quillby-tray: the desktop application, the headset's battery in the system tray. `quillby` with
// no command runs it; it is a program of its own so that the commands load no desktop library.
#include <utility>

#include "app/entry_point.h"
#include "ports/host_platform.h"

namespace {

using namespace quillby;

// The whole application on the desktop, until it is asked to quit from its menu, by a signal or
// by the session ending; each of these takes the quit path once. The ports go first, then the
// loop closes, here on the main thread: a send still waiting on a dongle that takes nothing
// finishes later on its own thread, and must then find nothing of the platform's to touch.
int runApplication(int& argc, char** argv) {
  auto host = makeHostPlatform(argc, argv);
  int status = 0;
  {
    const AppProcess process = makeApplication(host.platform);
    bool quitting = false;
    host.loop->onTerminationRequest([&] {
      if (quitting) return;
      quitting = true;
      process.delegate->applicationWillTerminate();
      host.loop->quit(0);
    });
    host.loop->post([&] { process.delegate->applicationDidFinishLaunching(); });
    status = host.loop->run();
    host.loop->onTerminationRequest({});
  }
  const auto loop = std::move(host.loop);
  host = {};
  loop->close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return runApplication(argc, argv);
}
