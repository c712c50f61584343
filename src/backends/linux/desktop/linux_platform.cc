#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backends/linux/desktop/desktop_style.h"
#include "backends/linux/desktop/graphical_session.h"
#include "backends/linux/desktop/linux_services.h"
#include "backends/linux/desktop/qt_about_panel.h"
#include "backends/linux/desktop/qt_application.h"
#include "backends/linux/desktop/qt_event_loop.h"
#include "backends/linux/desktop/qt_history_window.h"
#include "backends/linux/desktop/qt_questions.h"
#include "backends/linux/desktop/qt_text_windows.h"
#include "backends/linux/desktop/running_copy.h"
#include "backends/linux/desktop/title_bars.h"
#include "backends/linux/desktop/tray_status_bar.h"
#include "backends/linux/journal_log.h"
#include "backends/linux/linux_device_ports.h"
#include "ports/host_platform.h"
#include "text/language.h"

namespace quillby {

bool claimRunningCopy() {
  const std::string variable(RunningCopy::takeOverVariable);
  const char* takeOver = std::getenv(variable.c_str());  // NOLINT(concurrency-mt-unsafe)
  const bool waits = takeOver != nullptr && *takeOver != 0;
  // Not handed on to what this copy starts in its turn.
  ::unsetenv(variable.c_str());  // NOLINT(concurrency-mt-unsafe): before any thread
  return RunningCopy::claim(RunningCopy::lockFile(), waits ? RunningCopy::takeOverSeconds : 0);
}

std::optional<std::string> hostDesktopMissing(std::shared_ptr<const Catalog> catalog) {
  const auto names = GraphicalSession::fromEnvironment();
  const Language language(std::move(catalog));
  switch (GraphicalSession::reach(names)) {
    case GraphicalSession::Reach::reachable:
      return std::nullopt;
    case GraphicalSession::Reach::notNamed:
      // TRANSLATORS: quillby status is a command, which stays as it is.
      return language.text(
          "No graphical session to show the tray icon in (neither WAYLAND_DISPLAY nor DISPLAY "
          "is set): quillby status and the other commands work without one");
    case GraphicalSession::Reach::notAnswering:
      break;
  }
  // A display left behind in the environment (an ended session, a terminal multiplexer).
  std::string named;
  if (!names.waylandDisplay.empty()) named = "WAYLAND_DISPLAY=" + names.waylandDisplay;
  if (!names.display.empty()) named += (named.empty() ? "" : ", ") + ("DISPLAY=" + names.display);
  // TRANSLATORS: %s names the variables, as in "DISPLAY=:0"; quillby status is a command, which
  // stays as it is.
  return language.text(
      "The graphical session (%s) does not answer: quillby status and the other commands work "
      "without one",
      {named});
}

HostPlatform makeHostPlatform(int& argc, char** argv, std::shared_ptr<const Catalog> catalog) {
  const bool styleChosen = std::any_of(argv, argv + argc, [](const char* argument) {
    return argument != nullptr && std::string_view(argument) == "-style";
  });
  // Qt takes its own options (-platform, -display) out of argc and argv here.
  auto application = std::make_unique<QApplication>(argc, argv);
  useDesktopStyle(styleChosen);
  QApplication::setApplicationName(QStringLiteral("quillby"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quillby"));
  QApplication::setDesktopFileName(QStringLiteral("quillby"));
  // There is no main window: closing About or License must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  auto loop = std::make_shared<QtEventLoop>(std::move(application));
  auto log = std::make_shared<JournalLog>(true);

  Platform platform;
  static_cast<DevicePorts&>(platform) = linuxDevicePorts(loop, loop, log, catalog);
  // Quitting from the menu takes the same road as a termination signal: whoever runs the loop
  // decides what happens on the way out.
  platform.application = std::make_shared<QtApplication>([weak = std::weak_ptr<QtEventLoop>(loop)] {
    if (auto running = weak.lock()) running->requestTermination();
  });
  platform.statusBar = std::make_shared<TrayStatusBar>(
      platform.application, log, std::function<bool()>(), QDBusConnection::sessionBus());
  const Language language(std::move(catalog));
  const TitleBars titleBars = titleBarsFor(runningDecorationFacts());
  platform.questions = std::make_shared<QtQuestions>(language, titleBars);
  platform.aboutPanel = std::make_shared<QtAboutPanel>(language, titleBars);
  platform.textWindows = std::make_shared<QtTextWindows>(language);
  platform.historyWindow = std::make_shared<QtHistoryWindow>(language);
  addLinuxServices(platform, log);
  return {std::move(loop), std::move(platform)};
}

}  // namespace quillby
