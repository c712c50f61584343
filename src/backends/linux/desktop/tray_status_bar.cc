#include "backends/linux/desktop/tray_status_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "backends/linux/desktop/menu_placement.h"
#include "backends/linux/desktop/status_notifier_item.h"
#include "backends/linux/desktop/tray_icon_painter.h"
#include "ports/callbacks.h"

namespace quillby {
namespace {

// Ampersands mark mnemonics in Qt's menus; ours are plain text.
QString menuText(const std::string& title) {
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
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
  explicit Row(QAction* action) : action_(action) {}

  void setTitle(std::string title) override { action_->setText(menuText(title)); }
  void setEnabled(bool enabled) override { action_->setEnabled(enabled); }
  void setHidden(bool hidden) override { action_->setVisible(!hidden); }
  void setState(MenuItemState state) override {
    // A radio item has no mixed mark.
    if (state == MenuItemState::mixed && action_->actionGroup() != nullptr) {
      state = MenuItemState::off;
    }
    // Each change is a change of the published menu: only real ones are made.
    if (state == MenuItemState::mixed) {
      action_->setChecked(false);
      action_->setCheckable(false);
      auto* menu = qobject_cast<QWidget*>(action_->parent());
      if (menu != nullptr && action_->icon().isNull()) action_->setIcon(partlyCheckedMark(*menu));
      return;
    }
    if (!action_->icon().isNull()) action_->setIcon(QIcon());
    action_->setCheckable(true);
    action_->setChecked(state == MenuItemState::on);
  }

 private:
  QAction* action_;
};

class TrayMenu final : public Menu {
 public:
  explicit TrayMenu(std::shared_ptr<Application> application)
      : TrayMenu(std::move(application), std::make_unique<QMenu>(), nullptr) {}
  // A submenu: its QMenu belongs to the parent's.
  TrayMenu(std::shared_ptr<Application> application, QMenu* submenu)
      : TrayMenu(std::move(application), nullptr, submenu) {}
  ~TrayMenu() override = default;
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // A tray menu here shows no shortcut: one works only while the menu is open, and a host's copy
  // of the menu (Plasma's) writes its keys in English whatever the language.
  MenuItem& addItem(std::string title, MenuAction action, std::string /*shortcut*/) override {
    choices_ = nullptr;
    addRow(title, std::move(action));
    return *rows_.back();
  }

  // Qt draws the checkable rows of an exclusive group as radio items, and the published menu
  // says "radio" for them.
  MenuItem& addChoice(std::string title, MenuAction action) override {
    if (choices_ == nullptr) {
      choices_ = new QActionGroup(menu_);  // owned by the menu
      choices_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
    QAction* row = addRow(title, std::move(action));
    row->setCheckable(true);
    choices_->addAction(row);
    return *rows_.back();
  }

  void addSeparator() override {
    choices_ = nullptr;
    menu_->addSeparator();
  }
  Menu& addSubmenu(std::string title) override {
    choices_ = nullptr;
    submenus_.push_back(std::make_unique<TrayMenu>(application_, menu_->addMenu(menuText(title))));
    return *submenus_.back();
  }

  QMenu& widget() { return *menu_; }

 private:
  QAction* addRow(const std::string& title, MenuAction action) {
    QAction* row = menu_->addAction(menuText(title));
    const auto kind = action.kind();
    if (kind == MenuAction::Kind::command) {
      QObject::connect(row, &QAction::triggered, row,
                       [action = std::move(action)] { action.run(); });
    } else if (kind == MenuAction::Kind::terminate) {
      QObject::connect(row, &QAction::triggered, row,
                       [application = application_] { application->terminate(); });
    }
    rows_.push_back(std::make_unique<Row>(row));
    return row;
  }

  TrayMenu(std::shared_ptr<Application> application, std::unique_ptr<QMenu> owned, QMenu* menu)
      : application_(std::move(application)),
        owned_(std::move(owned)),
        menu_(owned_ ? owned_.get() : menu) {
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { callCopy(onOpening); });
  }

  std::shared_ptr<Application> application_;
  std::unique_ptr<QMenu> owned_;
  QMenu* menu_;
  std::vector<std::unique_ptr<Row>> rows_;
  // The group the next choice joins; none after any other row.
  QActionGroup* choices_ = nullptr;
  // Before the menu that holds theirs goes.
  std::vector<std::unique_ptr<TrayMenu>> submenus_;
};

// Trays ask for the icon at whatever size and density their panel has; it is drawn for each.
QIcon trayIconFor(const TrayIconPainter::Look& look) {
  return TrayIconPainter::icon(look);
}

}  // namespace

class TrayStatusBar::Item final : public StatusItem {
 public:
  Item() : icon_(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger) trayIconClicked();
                     });
    show(StatusFace{});
  }
  ~Item() override { icon_->setContextMenu(nullptr); }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  // Most trays show an icon and no text: the number is drawn into the icon, which fades while
  // there is no current reading. The tooltip says the rest.
  void show(const StatusFace& face) override {
    const TrayIconPainter::Look look{face.percent, face.isLow, !face.percent.has_value()};
    if (look != drawn_) {
      icon_->setIcon(trayIconFor(look));
      if (published_) published_->setIcon(icon_->icon());
      drawn_ = look;
    }
    const QString tip = toolTip(face);
    if (tip == icon_->toolTip()) return;
    icon_->setToolTip(tip);
    if (published_) publishToolTip(*published_);
  }

  // A menu made by another bar cannot be shown here and counts as none.
  void setMenu(std::shared_ptr<Menu> menu) override {
    menu_ = std::dynamic_pointer_cast<TrayMenu>(std::move(menu));
    icon_->setContextMenu(menu_ ? &menu_->widget() : nullptr);
    if (published_) published_->setMenu(menu_ ? &menu_->widget() : nullptr);
  }

  // Where a StatusNotifierItem host runs on the bus, the item is published there by us; otherwise
  // Qt's tray icon shows it (XEmbed).
  void appear(const std::optional<QDBusConnection>& bus) {
    if (published_) return;
    if (bus && StatusNotifierItem::hostRegistered(*bus)) {
      auto item = std::make_unique<StatusNotifierItem>(
          *bus, [this](std::optional<QPoint> click) { return hostClicked(click); });
      item->setMenu(menu_ ? &menu_->widget() : nullptr);
      item->setIcon(icon_->icon());
      publishToolTip(*item);
      if (item->publish()) {
        published_ = std::move(item);
        return;
      }
    }
    icon_->show();
  }

  // A left click opens the menu too, as the status item of a menu bar does; a right click opens
  // it by itself. The menu opens at the icon or not at all (menuOpening).
  void trayIconClicked() {
    const QRect place = icon_->geometry();
    open(menuOpening({Activation::Source::trayIcon, std::nullopt,
                      place.isValid() ? std::optional<QRect>(place) : std::nullopt, QCursor::pos(),
                      placeable()}));
  }

  // False asks the host to open its own copy of the menu.
  bool hostClicked(std::optional<QPoint> click) {
    return open(
        menuOpening({Activation::Source::host, click, std::nullopt, QCursor::pos(), placeable()}));
  }

  QSystemTrayIcon* trayIcon() const { return icon_.get(); }

 private:
  // A host shows the first line as the tooltip's title and the others below it.
  void publishToolTip(StatusNotifierItem& item) const {
    QStringList lines = icon_->toolTip().split(QLatin1Char('\n'));
    const QString title = lines.takeFirst();
    item.setToolTip(title, lines);
  }

  static QString toolTip(const StatusFace& face) {
    QString tip = QStringLiteral("Quillby");
    const QString title = QString::fromStdString(face.title).trimmed();
    if (!title.isEmpty()) tip += QLatin1Char(' ') + title;
    for (const auto& line : face.details) tip += QLatin1Char('\n') + QString::fromStdString(line);
    return tip;
  }

  // Only X11 lets a window of ours choose its place on the screen.
  static bool placeable() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

  bool open(const MenuOpening& opening) {
    if (opening.where == MenuOpening::Where::byHost) return false;
    if (opening.where == MenuOpening::Where::at && menu_) menu_->widget().popup(opening.point);
    return true;
  }

  std::shared_ptr<TrayMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<StatusNotifierItem> published_;
  std::optional<TrayIconPainter::Look> drawn_;
};

TrayStatusBar::TrayStatusBar(std::shared_ptr<Application> application,
                             std::shared_ptr<SystemLog> log, std::function<bool()> trayAvailable,
                             std::optional<QDBusConnection> itemBus)
    : application_(std::move(application)),
      log_(std::move(log)),
      trayAvailable_(trayAvailable ? std::move(trayAvailable)
                                   : [] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      itemBus_(std::move(itemBus)) {}

TrayStatusBar::~TrayStatusBar() = default;

std::shared_ptr<StatusItem> TrayStatusBar::makeStatusItem() {
  std::erase_if(items_, [](const auto& item) { return item.expired(); });
  auto item = std::make_shared<Item>();
  items_.push_back(item);
  if (trayFound_) {
    item->appear(itemBus_);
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
    if (auto item = held.lock()) item->appear(itemBus_);
  }
}

QSystemTrayIcon* TrayStatusBar::trayIcon() const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (auto item = it->lock()) return item->trayIcon();
  }
  return nullptr;
}

}  // namespace quillby
