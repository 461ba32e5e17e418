// TAVRO: one whole selection run. Returns the exit status: 0 after
// "All done!!", 1 after a wait-and-return ending. Wait-and-stop endings
// throw platform::ProgramStop; text-layer errors throw textio::TextError.
#pragma once

#include "platform/console.h"

namespace tavro {

int TAVRO(platform::Console& console);

}  // namespace tavro
