// quillby-tray: the desktop application, the headset's battery in the system tray. `quillby` with
// no command runs it; it is a program of its own so that the commands load no desktop library.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/entry_point.h"
#include "app/loop_work.h"
#include "ports/host_platform.h"
#include "text/language.h"

namespace {

using namespace quillby;

// The whole application on the desktop, until it is asked to quit from its menu, by a signal or
// by the session ending; each of these takes the quit path once, and the application then quits
// itself (a command says when it has finished instead).
int runApplication(int& argc, char** argv, std::shared_ptr<const Catalog> catalog) {
  auto host = makeHostPlatform(argc, argv, std::move(catalog));
  int status = 0;
  {
    const AppProcess process = makeApplication(host.platform);
    bool quitting = false;
    const auto quit = [&] {
      if (quitting) return;
      quitting = true;
      process.delegate->applicationWillTerminate();
      host.loop->quit(0);
    };
    const auto start = [&] { process.delegate->applicationDidFinishLaunching(); };
    status = runLoop(*host.loop, {.start = start, .terminate = quit});
  }
  return closeHost(std::move(host), status);
}

}  // namespace

int main(int argc, char** argv) {
  auto catalog = makeHostCatalog();
  // Decided before any desktop library is set up, which would abort without a session.
  if (const auto missing = hostDesktopMissing(catalog)) {
    static_cast<void>(std::fputs(("quillby: " + *missing + "\n").c_str(), stderr));
    return noDesktopStatus;
  }
  if (!claimRunningCopy()) {
    // Started again from the menu or a terminal: the copy that runs carries on alone.
    const Language language(catalog);
    static_cast<void>(std::fputs(
        ("quillby: " + language.text("Quillby is running already") + "\n").c_str(), stderr));
    return 0;
  }
  return runApplication(argc, argv, std::move(catalog));
}
