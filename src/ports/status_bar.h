#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillby {

// The three-way check mark of a menu row: none, a check mark, or the mixed mark.
enum class MenuItemState { off, on, mixed };

// What the status item shows, handed over whole each time it changes. Each backend draws it its own
// way: a symbol and a coloured title in a menu bar, the number drawn into a tray icon, a line in a
// transcript.
struct StatusFace {
  // The battery's percentage while a current reading is known; none otherwise.
  std::optional<int> percent;
  // Shown in the platform's warning colour.
  bool isLow = false;
  // The item's own text (" 80%", or empty), where the platform shows text beside the symbol.
  std::string title;
  // What hovering over the item tells, a line each: the menu's information rows.
  std::vector<std::string> details;

  friend bool operator==(const StatusFace&, const StatusFace&) = default;
};

// What choosing a menu row does.
class MenuAction {
 public:
  enum class Kind { none, command, terminate };

  static MenuAction none() { return MenuAction(Kind::none, {}); }
  // Runs work when chosen; the work carries its receiver (the row's target) with it.
  static MenuAction command(std::function<void()> work) {
    return MenuAction(Kind::command, std::move(work));
  }
  // Asks the application to quit: the platform hands this to the application, not to a target.
  static MenuAction terminate() { return MenuAction(Kind::terminate, {}); }

  Kind kind() const { return kind_; }
  // Runs a command's work; the other kinds are the platform's to route.
  void run() const {
    if (kind_ == Kind::command && work_) work_();
  }

 private:
  MenuAction(Kind kind, std::function<void()> work) : kind_(kind), work_(std::move(work)) {}

  Kind kind_;
  std::function<void()> work_;
};

// One row of a menu, owned by its menu.
class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual void setTitle(std::string title) = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual void setState(MenuItemState state) = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;

  // Just before the menu opens, while what it shows may still change.
  std::function<void()> onOpening = [] {};

  // Appends an enabled, visible, unchecked row. The shortcut is a single character, taken with the
  // platform's usual modifier for menu shortcuts, or empty for none. The row lives as long as the
  // menu.
  virtual MenuItem& addItem(std::string title, MenuAction action, std::string shortcut) = 0;
  // Appends a row that is one of a group of exclusive choices, shown as a radio item: marked when
  // on, as one of a set rather than with a check box of its own. Choices added one after another
  // are one group; any other row, separator or submenu ends it. Each row's state is still set
  // (setState), on or off; mixed shows as off.
  virtual MenuItem& addChoice(std::string title, MenuAction action) = 0;
  virtual void addSeparator() = 0;
  // Appends a row that opens a menu of its own beside it, and returns that menu, empty, to be
  // filled. Both live as long as this menu.
  virtual Menu& addSubmenu(std::string title) = 0;
};

// One item in the system status bar, shown while it is held.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  // Replaces what the item shows.
  virtual void show(const StatusFace& face) = 0;
  // The menu that drops down from the item; the item keeps it.
  virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
};

// The system status bar and the menus shown from it.
class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // A new item of variable length; it leaves the bar when the last holder lets it go.
  virtual std::shared_ptr<StatusItem> makeStatusItem() = 0;
  // A new empty menu, to be attached to an item made by this bar.
  virtual std::shared_ptr<Menu> makeMenu() = 0;
};

}  // namespace quillby
