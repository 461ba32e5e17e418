#include "startup/startup.h"

#include "platform/command_line.h"
#include "storage/fixed_storage.h"
#include "tavro/tavro.h"
#include "textio/text.h"

namespace startup {

// The window layer's standard bar, trimmed to File, View, State and the
// About command.
void trim_menu_bar(platform::MenuBar& bar) {
  bar.remove(1, 1);
  bar.remove(1, 1);
  bar.remove(2, 0);
  bar.remove(4, 0);
  for (int i = 0; i < 3; ++i) bar.remove(4, 1);
  bar.insert_command(4, "About TAVRO ...");
  bar.remove(5, 0);
}

void write_banner(platform::Console& con) {
  con.line(std::string(33, ' ') + "TAVRO 2.0");
  con.line();
  con.line(std::string(17, ' ') + "Optimal Selection by Mathematical Programming");
  con.line(std::string(27, ' ') + "Build date 2018-05-25");
  con.line();
  con.line();
}

int MAIN(platform::Console& con) {
  storage::NARGS = platform::argument_count();
  con.open("TAVRO 2.0 (2018-05-25)");
  // Colours, exit behaviour, geometry, focus and tiling belong to a windowed
  // frame; on the terminal the window is the terminal itself.
  trim_menu_bar(con.menu());
  con.clear();
  write_banner(con);
  if (storage::NARGS != 0) {
    const std::string cmdfile = platform::argument(1, 256);
    con.line("*** TAVRO started from command line with control data file specified as");
    con.line(std::string(10, ' ') + textio::rtrim(cmdfile));
  } else {
    con.show_cursor();
    con.clear();
    con.start_dialogue();
  }
  return tavro::TAVRO(con);
}

}  // namespace startup
