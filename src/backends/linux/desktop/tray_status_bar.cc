#include "backends/linux/desktop/tray_status_bar.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "backends/linux/desktop/tray_icon_painter.h"

namespace quillby {
namespace {

// Ampersands mark mnemonics in Qt's menus; ours are plain text.
QString menuText(const std::string& title) {
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The platform's default modifier here is Ctrl.
QKeySequence shortcutFor(const std::string& keyEquivalent) {
  if (keyEquivalent.empty()) return {};
  return QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(keyEquivalent).toUpper());
}

// QAction knows only checked and unchecked. The mixed state shows the style's own partly checked
// box as the row's icon, on a row that is not checkable for as long.
QIcon partlyCheckedMark(QWidget& menu) {
  QStyle* style = menu.style();
  const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &menu);
  const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &menu);
  const qreal ratio = menu.devicePixelRatioF();
  QPixmap pixmap(QSize(width, height) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOptionButton option;
  option.initFrom(&menu);
  option.rect = QRect(0, 0, width, height);
  option.state |= QStyle::State_Enabled | QStyle::State_NoChange;
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &menu);
  return QIcon(pixmap);
}

class Row final : public MenuItem {
 public:
  Row(QAction* action, std::string title, MenuAction::Kind kind, std::function<void()> changed)
      : action_(action), title_(std::move(title)), kind_(kind), changed_(std::move(changed)) {}

  void setTitle(std::string title) override {
    title_ = std::move(title);
    action_->setText(menuText(title_));
    changed_();
  }
  void setEnabled(bool enabled) override { action_->setEnabled(enabled); }
  void setHidden(bool hidden) override {
    action_->setVisible(!hidden);
    changed_();
  }
  void setState(MenuItemState state) override {
    if (state == MenuItemState::mixed) {
      action_->setChecked(false);
      action_->setCheckable(false);
      if (auto* menu = qobject_cast<QWidget*>(action_->parent())) {
        action_->setIcon(partlyCheckedMark(*menu));
      }
      return;
    }
    action_->setIcon(QIcon());
    action_->setCheckable(true);
    action_->setChecked(state == MenuItemState::on);
  }

  // A visible row that only tells something: these go into the tooltip too.
  std::optional<std::string> information() const {
    if (kind_ != MenuAction::Kind::none || action_->isSeparator() || !action_->isVisible() ||
        title_.empty()) {
      return std::nullopt;
    }
    return title_;
  }

 private:
  QAction* action_;
  std::string title_;
  MenuAction::Kind kind_;
  std::function<void()> changed_;
};

class TrayMenu final : public Menu {
 public:
  explicit TrayMenu(std::shared_ptr<Application> application)
      : application_(std::move(application)), menu_(std::make_unique<QMenu>()) {
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] {
      if (delegate_) delegate_->menuWillOpen();
    });
  }
  ~TrayMenu() override = default;
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  MenuItem& addItem(std::string title, MenuAction action, std::string keyEquivalent) override {
    QAction* row = menu_->addAction(menuText(title));
    row->setShortcut(shortcutFor(keyEquivalent));
    row->setShortcutVisibleInContextMenu(true);
    const auto kind = action.kind();
    if (kind == MenuAction::Kind::command) {
      QObject::connect(row, &QAction::triggered, row,
                       [action = std::move(action)] { action.run(); });
    } else if (kind == MenuAction::Kind::terminate) {
      QObject::connect(row, &QAction::triggered, row,
                       [application = application_] { application->terminate(); });
    }
    rows_.push_back(std::make_unique<Row>(row, std::move(title), kind, [this] { changed(); }));
    return *rows_.back();
  }

  void addSeparator() override { menu_->addSeparator(); }
  void setDelegate(MenuDelegate* delegate) override { delegate_ = delegate; }

  QMenu& widget() { return *menu_; }

  std::vector<std::string> information() const {
    std::vector<std::string> lines;
    for (const auto& row : rows_) {
      if (auto line = row->information()) lines.push_back(std::move(*line));
    }
    return lines;
  }

  // Told whenever a row's title or visibility changes.
  std::function<void()> onRowsChanged;

 private:
  void changed() {
    if (onRowsChanged) onRowsChanged();
  }

  std::shared_ptr<Application> application_;
  std::unique_ptr<QMenu> menu_;
  std::vector<std::unique_ptr<Row>> rows_;
  MenuDelegate* delegate_ = nullptr;
};

// Trays ask for the icon at whatever size their panel has; each common size is drawn for it,
// at single and double density.
QIcon trayIconFor(const TrayIconPainter::Look& look) {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64}) {
    for (const qreal ratio : {1.0, 2.0}) {
      icon.addPixmap(QPixmap::fromImage(TrayIconPainter::paint(look, size, ratio)));
    }
  }
  return icon;
}

}  // namespace

class TrayStatusBar::Item final : public StatusItem, public StatusButton {
 public:
  Item() : icon_(std::make_unique<QSystemTrayIcon>()) {
    // A left click opens the menu too, as the status item of a menu bar does; the tray opens the
    // context menu on a right click by itself.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger && menu_) {
                         menu_->widget().popup(QCursor::pos());
                       }
                     });
    redraw();
  }
  ~Item() override {
    if (menu_) menu_->onRowsChanged = nullptr;
    icon_->setContextMenu(nullptr);
  }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  StatusButton* button() override { return this; }
  // A menu made by another bar cannot be shown here and counts as none.
  void setMenu(std::shared_ptr<Menu> menu) override {
    if (menu_) menu_->onRowsChanged = nullptr;
    menu_ = std::dynamic_pointer_cast<TrayMenu>(std::move(menu));
    icon_->setContextMenu(menu_ ? &menu_->widget() : nullptr);
    if (menu_) menu_->onRowsChanged = [this] { updateToolTip(); };
    updateToolTip();
  }

  // The icon is the image and the title in one; where the image stands has no meaning here.
  void setImagePosition(ImagePosition) override {}
  // The headphones are always drawn when there is no number, image or not.
  void setImage(std::optional<SymbolImage>) override {}
  void setTitle(std::string text, TitleAttributes attributes) override {
    title_ = std::move(text);
    low_ = attributes.systemRed;
    redraw();
    updateToolTip();
  }

  void show() { icon_->show(); }
  QSystemTrayIcon* trayIcon() const { return icon_.get(); }

 private:
  void redraw() {
    // The presenter's title carries a number exactly when there is a current reading; without one
    // the headset is off, the dongle missing or nothing read yet, and the icon fades.
    TrayIconPainter::Look look{title_, low_, TrayIconPainter::digitsOf(title_).empty()};
    if (drawn_ && drawn_->title == look.title && drawn_->low == look.low &&
        drawn_->dimmed == look.dimmed) {
      return;
    }
    icon_->setIcon(trayIconFor(look));
    drawn_ = std::move(look);
  }

  void updateToolTip() {
    QString tip = QStringLiteral("Quillby");
    const QString title = QString::fromStdString(title_).trimmed();
    if (!title.isEmpty()) tip += QLatin1Char(' ') + title;
    if (menu_) {
      for (const auto& line : menu_->information()) {
        tip += QLatin1Char('\n') + QString::fromStdString(line);
      }
    }
    icon_->setToolTip(tip);
  }

  std::shared_ptr<TrayMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::string title_;
  bool low_ = false;
  std::optional<TrayIconPainter::Look> drawn_;
};

TrayStatusBar::TrayStatusBar(std::shared_ptr<Application> application,
                             std::shared_ptr<SystemLog> log, std::function<bool()> trayAvailable)
    : application_(std::move(application)),
      log_(std::move(log)),
      trayAvailable_(trayAvailable ? std::move(trayAvailable)
                                   : [] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {}

TrayStatusBar::~TrayStatusBar() = default;

std::shared_ptr<StatusItem> TrayStatusBar::makeStatusItem() {
  std::erase_if(items_, [](const auto& item) { return item.expired(); });
  auto item = std::make_shared<Item>();
  items_.push_back(item);
  if (trayFound_) {
    item->show();
  } else {
    lookForTray();
  }
  return item;
}

std::shared_ptr<Menu> TrayStatusBar::makeMenu() {
  return std::make_shared<TrayMenu>(application_);
}

void TrayStatusBar::lookForTray() {
  if (trayFound_) return;
  if (!trayAvailable_()) {
    if (!toldMissing_) {
      toldMissing_ = true;
      log_->write("tray", LogLevel::error,
                  "No system tray to show the Quillby icon in. On GNOME, install and enable the "
                  "AppIndicator and KStatusNotifierItem Support extension "
                  "(gnome-shell-extension-appindicator); elsewhere, add a system tray or status "
                  "notifier area to the panel. Quillby keeps running and shows its icon as soon as "
                  "a tray appears.");
    }
    if (!lookAgain_) {
      lookAgain_ = std::make_unique<QTimer>();
      lookAgain_->setTimerType(Qt::VeryCoarseTimer);
      lookAgain_->setInterval(lookAgainSeconds * 1000);
      QObject::connect(lookAgain_.get(), &QTimer::timeout, lookAgain_.get(),
                       [this] { lookForTray(); });
      lookAgain_->start();
    }
    return;
  }
  trayFound_ = true;
  if (lookAgain_) lookAgain_->stop();
  if (toldMissing_) {
    log_->write("tray", LogLevel::info, "A system tray is there now: the Quillby icon is shown.");
  }
  for (const auto& held : items_) {
    if (auto item = held.lock()) item->show();
  }
}

QSystemTrayIcon* TrayStatusBar::trayIcon() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (auto item = it->lock()) return item->trayIcon();
  }
  return nullptr;
}

}  // namespace quillby
