// Feasible selections near a given one, and from a node's fixings.
//
// Contract: exchange_search(p, s) improves a selection within the limit by
// exchanges that keep the limit: one member for one non-member while one
// adds value, then two for two among the most valuable non-members (as many
// as keep the pairs to try to about `pair_budget`), and again one for one
// after each two-for-two step. It returns the best selection met, never worse
// than s; s itself when s is empty or breaks the limit.
//
// value_dive(p, fix) goes through the free candidates in order of value and
// takes each one that still leaves room, by a floor of the coancestry of any
// completion, for the members still needed; the fixed-in candidates are taken
// first, and when nothing leaves room, the rest by least addition to x'Ax. It returns the NX members it took with their
// x'Ax, which may break the limit (the floor ignores the relationships among the members still to come), or an empty
// selection when it could not take NX. dive_selection() is the dive when it fits, else the repair of
// improve_selection() from its members (which need not honour the fixings), else an empty selection.
#pragma once
#include "quorv/fixing.h"
#include "quorv/heuristic.h"
#include "quorv/problem.h"

namespace quorv {

Selection exchange_search(const Problem& p, const Selection& s, double pair_budget = 4e6);
Selection value_dive(const Problem& p, const Fixing& fix);
Selection dive_selection(const Problem& p, const Fixing& fix);

}  // namespace quorv
