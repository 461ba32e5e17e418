// Start-up of the program: counts the arguments, opens and dresses the text
// window (title, menu bar), writes the banner, announces a command-file run
// (or clears the window for the dialogue), and runs TAVRO. Returns TAVRO's
// exit status.
#pragma once

#include "platform/console.h"
#include "platform/menu_bar.h"

namespace startup {

// The window layer's standard bar trimmed to File, View, State and the
// "About TAVRO ..." command.
void trim_menu_bar(platform::MenuBar& bar);
void write_banner(platform::Console& con);
// The main program. (Its traditional name ends in two underscores, a name
// C++ reserves.)
int MAIN(platform::Console& con);

}  // namespace startup
