/*
 * The termination prompt and Enter wait, then either a return with status 1 through RunReturn or a
 * program stop.
 */
#include "tavro/endings.h"

namespace tavro {

void click_enter(Run& run) {
  run.con.line();
  run.con.prompt("Click ENTER to terminate...");
  run.con.wait_enter();
}

void wait_and_return(Run& run) {
  click_enter(run);
  throw RunReturn{1};
}

void prompt_and_stop(Run& run) {
  run.con.line();
  run.con.prompt("Click ENTER to terminate...");
  run.con.wait_and_stop();
}

}  // namespace tavro
