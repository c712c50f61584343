#include "backends/linux/desktop/linux_workspace.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <utility>

namespace quillby {

LinuxWorkspace::LinuxWorkspace(std::shared_ptr<FileSystem> files) : files_(std::move(files)) {}

void LinuxWorkspace::openNewInstance(const std::filesystem::path& application, Completion done) {
  QProcess process;
  process.setProgram(QFile::decodeName(application.c_str()));
  process.setArguments({});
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
