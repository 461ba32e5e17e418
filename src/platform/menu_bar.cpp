#include "platform/menu_bar.h"

namespace platform {

MenuBar MenuBar::standard() { return MenuBar(); }
void MenuBar::remove(int, int) {}
void MenuBar::insert_command(int, std::string) {}

}  // namespace platform
