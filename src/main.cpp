// The program's entry point: start-up (startup/startup.h) and the exit
// status. 0 after "All done!!", non-zero for every other ending.
#include <iostream>
#include <new>

#include "platform/command_line.h"
#include "platform/console.h"
#include "startup/startup.h"
#include "textio/text_error.h"

int main(int argc, char** argv) {
  platform::set_command_line(argc, argv);
  platform::Console& con = platform::Console::get();
  int status = 1;
  try {
    status = startup::MAIN(con);
  } catch (const platform::ProgramStop& stop) {
    status = stop.status;
  } catch (const textio::TextError& e) {
    con.close();
    std::cerr << "tavro: " << e.what() << std::endl;
    status = 2;
  } catch (const std::bad_alloc&) {
    // The arrays that grow with the data name themselves (storage::fresh_elements);
    // this is any smaller allocation that fails after them.
    con.close();
    std::cerr << "tavro: insufficient memory: an allocation failed" << std::endl;
    status = 2;
  }
  con.close();
  return status;
}
