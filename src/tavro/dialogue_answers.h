// The answers to the run's yes/no questions. Every such question reads one
// free-format value into the run's one-character ANSWER (a slash keeps the
// previous answer); only "Y" or "y" means yes, anything else, blank included,
// means no. Shared by the dialogue and the offer to store the answers.
#pragma once
#include <string_view>

#include "tavro/run.h"
#include "textio/free_read.h"

namespace tavro {

inline bool is_yes(std::string_view answer) { return answer == "Y" || answer == "y"; }

// Writes `question` with the cursor left on its line and reads the answer.
inline bool ask_yes_no(Run& run, std::string_view question) {
  run.con.prompt(question);
  textio::read_free(run.con.input(), {textio::Item::text(run.ANSWER, 1)});
  return is_yes(run.ANSWER);
}

}  // namespace tavro
