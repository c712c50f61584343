/*
 * Builds the About dialog on the first show and refills the same widgets on each later one. show()
 * sets the texts, icon, font and alignment from the options before the dialog appears, so a
 * reopened dialog carries nothing over from the previous call. The Close button hides the dialog,
 * which leaves it ready for reuse.
 */
#include "backends/linux/desktop/qt_about_panel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <string>

#include "backends/linux/desktop/qt_font.h"
#include "backends/linux/desktop/tray_icon_painter.h"

namespace quillby {
namespace {

Qt::Alignment alignmentOf(AboutCredits::Alignment alignment) {
  switch (alignment) {
    case AboutCredits::Alignment::centred:
      return Qt::AlignHCenter;
    case AboutCredits::Alignment::right:
      return Qt::AlignRight;
    // Left leaves the switch to share the final return, which also gives every path a value.
    case AboutCredits::Alignment::left:
      break;
  }
  return Qt::AlignLeft;
}

constexpr int iconSize = 64;

}  // namespace

class QtAboutPanel::Window {
 public:
  Window() {
    dialog.setObjectName(QStringLiteral("about"));
    auto* layout = new QVBoxLayout(&dialog);
    // The dialog follows its contents' size, so longer credits or a hidden version line resize it,
    // and the user cannot.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QLabel* label : {&icon, &name, &version, &credits}) {
      label->setAlignment(Qt::AlignHCenter);
      layout->addWidget(label);
    }
    icon.setObjectName(QStringLiteral("icon"));
    name.setObjectName(QStringLiteral("name"));
    version.setObjectName(QStringLiteral("version"));
    credits.setObjectName(QStringLiteral("credits"));
    QFont nameFont = name.font();
    nameFont.setBold(true);
    // Relative to the desktop's font: 10 points become 14.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    name.setFont(nameFont);
    version.setTextInteractionFlags(Qt::TextSelectableByMouse);
    credits.setWordWrap(true);
    // Plain text keeps any markup in the credits from being interpreted.
    credits.setTextFormat(Qt::PlainText);
    credits.setFixedWidth(320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so pressing it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::hide);
    layout->addWidget(buttons);
  }

  // The dialog must stay declared before the labels. Members are destroyed in reverse, so each
  // label leaves its parent first; otherwise the dialog would delete labels that are not on the
  // heap.
  QDialog dialog;
  QLabel icon{&dialog};
  QLabel name{&dialog};
  QLabel version{&dialog};
  QLabel credits{&dialog};
};

QtAboutPanel::QtAboutPanel() = default;
QtAboutPanel::~QtAboutPanel() = default;

std::string QtAboutPanel::versionLine(const AboutOptions& options) {
  const auto& shortVersion = options.applicationVersion;
  const auto& build = options.version;
  if (shortVersion.empty() && build.empty()) return {};
  // A build number alone stands without brackets: "7" gives "Version 7".
  if (shortVersion.empty()) return "Version " + build;
  if (build.empty()) return "Version " + shortVersion;
  return "Version " + shortVersion + " (" + build + ")";
}

void QtAboutPanel::show(const AboutOptions& options) {
  // Made here and not in the constructor, so no widget exists until the window is first asked for.
  if (!window_) window_ = std::make_unique<Window>();
  Window& window = *window_;
  const QString appName = QGuiApplication::applicationDisplayName();
  window.dialog.setWindowTitle(QStringLiteral("About ") + appName);

  // Read at each show, since the dialog may have moved to a screen of another pixel density.
  const qreal ratio = window.dialog.devicePixelRatioF();
  window.icon.setPixmap(QPixmap::fromImage(TrayIconPainter::paint({}, iconSize, ratio)));
  window.name.setText(appName);
  const std::string version = versionLine(options);
  window.version.setText(QString::fromStdString(version));
  window.version.setVisible(!version.empty());
  window.credits.setText(QString::fromStdString(options.credits.text));
  window.credits.setFont(qtFont(options.credits.font));
  window.credits.setAlignment(alignmentOf(options.credits.alignment));
  // The label colour is the palette's own text colour: nothing to set.

  window.dialog.show();
  // Showing an already visible dialog does not bring it forward, so it is raised and activated as
  // well.
  window.dialog.raise();
  window.dialog.activateWindow();
}

}  // namespace quillby
