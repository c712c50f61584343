#include "backends/linux/desktop/qt_about_panel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "backends/linux/desktop/app_icon_image.h"
#include "backends/linux/desktop/qt_font.h"
#include "ports/callbacks.h"
#include "text/version_line.h"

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
  Window(const Language& language, TitleBars titleBars, std::function<void()> license) {
    dialog.setObjectName(QStringLiteral("about"));
    // Nothing to minimise or maximise: it is small and of a fixed size.
    offerOnlyClosing(dialog, titleBars, language);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A dialog's room around its content and between its parts, as the desktop's style has it
    // for a window's own content (a layout inside another gets less).
    QStyle* style = dialog.style();
    const int margin = 2 * style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &dialog));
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
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    name.setFont(nameFont);
    version.setTextInteractionFlags(Qt::TextSelectableByMouse);
    credits.setWordWrap(true);
    credits.setTextFormat(Qt::PlainText);
    // Wide enough for the credits' lines at the desktop's text size.
    credits.setFixedWidth(credits.fontMetrics().averageCharWidth() * 52);
    layout->addSpacing(layout->spacing());
    layout->addWidget(makeButtons(language, std::move(license)));
  }

  // The dialog must stay declared before the labels. Members are destroyed in reverse, so each
  // label leaves its parent first; otherwise the dialog would delete labels that are not on the
  // heap.
  QDialog dialog;
  QLabel icon{&dialog};
  QLabel name{&dialog};
  QLabel version{&dialog};
  QLabel credits{&dialog};

 private:
  // Close, and License beside it.
  QDialogButtonBox* makeButtons(const Language& language, std::function<void()> license) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    auto* close = buttons->button(QDialogButtonBox::Close);
    // TRANSLATORS: the button that closes the About window.
    close->setText(QString::fromStdString(language.text("Close")));
    // TRANSLATORS: the About window's button that opens the license's text.
    auto* toLicense = buttons->addButton(QString::fromStdString(language.text("License")),
                                         QDialogButtonBox::ActionRole);
    toLicense->setObjectName(QStringLiteral("license"));
    QObject::connect(toLicense, &QPushButton::clicked, &dialog,
                     [license = std::move(license)] { callCopy(license); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::hide);
    return buttons;
  }
};

QtAboutPanel::QtAboutPanel(Language language, TitleBars titleBars)
    : language_(std::move(language)), titleBars_(titleBars) {}
QtAboutPanel::~QtAboutPanel() = default;

void QtAboutPanel::show(const AboutOptions& options) {
  // Through the panel's callback as it is when the button is pressed.
  if (!window_) {
    window_ = std::make_unique<Window>(language_, titleBars_, [this] { callCopy(onLicense); });
  }
  useApplicationIcon();
  Window& window = *window_;
  const QString appName = QGuiApplication::applicationDisplayName();
  // TRANSLATORS: the title of the About window; %s is the application's name.
  const std::string title = language_.text("About %s", {appName.toStdString()});
  window.dialog.setWindowTitle(QString::fromStdString(title));

  const qreal ratio = window.dialog.devicePixelRatioF();
  QPixmap icon = applicationIcon().pixmap(QSize(iconSize, iconSize), ratio);
  window.icon.setPixmap(icon);
  window.name.setText(appName);
  const std::string version = versionLine(options.applicationVersion, options.version, language_);
  window.version.setText(QString::fromStdString(version));
  window.version.setVisible(!version.empty());
  window.credits.setText(QString::fromStdString(options.credits.text));
  // The credits' kind of font at the desktop's own size: the size asked for is the small print
  // of another desktop's About panel.
  QFont font = qtFont(options.credits.font);
  font.setPointSizeF(QGuiApplication::font().pointSizeF());
  window.credits.setFont(font);
  window.credits.setAlignment(alignmentOf(options.credits.alignment));
  // The label colour is the palette's own text colour: nothing to set.

  window.dialog.show();
  window.dialog.raise();
  window.dialog.activateWindow();
}

}  // namespace quillby
