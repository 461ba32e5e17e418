// Start-up: counts the arguments, opens and dresses the text window, writes
// the banner, announces a command-file run, runs TAVRO and closes the window.
#include <iostream>

#include "platform/command_line.h"
#include "platform/console.h"
#include "storage/fixed_storage.h"
#include "tavro/tavro.h"
#include "textio/text_error.h"

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  storage::NARGS = platform::argument_count();
  platform::Console& con = platform::Console::get();
  int status = 1;
  try {
    status = tavro::TAVRO(con);
  } catch (const platform::ProgramStop& stop) {
    status = stop.status;
  } catch (const textio::TextError& e) {
    con.flush();
    std::cerr << "\ntavro: " << e.what() << std::endl;
    status = 2;
  }
  con.flush();
  return status;
}
