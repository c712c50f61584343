/*
 * Launches a program detached with an environment variable added for it, and hands trash requests
 * to the shared file system, passing each result to the completion as an error text or nothing.
 */
#include "backends/linux/desktop/linux_workspace.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <utility>

#include "backends/linux/desktop/running_copy.h"

namespace quillby {

LinuxWorkspace::LinuxWorkspace(std::shared_ptr<FileSystem> files) : files_(std::move(files)) {}

void LinuxWorkspace::openNewInstance(const std::filesystem::path& application, Completion done) {
  QProcess process;
  process.setProgram(QFile::decodeName(application.c_str()));
  process.setArguments({});
  // It takes over from this copy, which quits once it has started, rather than handing over.
  auto environment = QProcessEnvironment::systemEnvironment();
  // Any non-empty value makes claimRunningCopy in the new copy wait for the lock; it is set only
  // in the child's environment, not in this process's.
  environment.insert(
      QString::fromUtf8(RunningCopy::takeOverVariable.data(),
                        static_cast<qsizetype>(RunningCopy::takeOverVariable.size())),
      QStringLiteral("1"));
  process.setProcessEnvironment(environment);
  // The detached program outlives the local QProcess, which is destroyed on return.
  if (!process.startDetached()) {
    done(process.errorString().toStdString());
    return;
  }
  done(std::nullopt);
}

void LinuxWorkspace::startMovingToTrash(const std::filesystem::path& item, Completion done) {
  done(files_->moveToTrash(item));
}

}  // namespace quillby
