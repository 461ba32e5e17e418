// The window's menu bar, kept as data: the standard bar and the delete and
// insert operations that start-up uses to trim it.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct MenuItem {
  std::string text;  // with its shortcut after a tab, e.g. "E&xit\tCtrl+C"
};

struct Menu {
  std::string title;
  std::vector<MenuItem> items;
  bool is_command = false;  // an entry that runs a command from the bar itself
};

class MenuBar {
 public:
  // The window layer's standard bar.
  static MenuBar standard();
  // Removes item `item` (1-based) of menu `menu` (1-based); item 0 removes the whole menu.
  void remove(int menu, int item);
  // Inserts at bar position `position` (1-based) an enabled command entry.
  void insert_command(int position, std::string text);
  const std::vector<Menu>& menus() const { return menus_; }

 private:
  std::vector<Menu> menus_;
};

}  // namespace platform
