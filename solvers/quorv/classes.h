// Classes of interchangeable candidates.
//
// Contract: interchangeable_classes(p) groups candidates i and j together
// when A(i,i) = A(j,j) and A(i,k) = A(j,k) for every other candidate k (full
// sibs, as a rule): swapping one for the other leaves every selection's
// coancestry unchanged, so some optimum takes each class in order of value.
// Each class lists its members by value, highest first (ties by index); every
// candidate is in exactly one class, most in a class of their own.
// class_of[i] is the class of candidate i.
#pragma once
#include <vector>

#include "quorv/problem.h"

namespace quorv {

struct Classes {
  std::vector<std::vector<int>> members;
  std::vector<int> class_of;
};

Classes interchangeable_classes(const Problem& p);

}  // namespace quorv
