// Precedence functions of a precedence matrix: integers f(X) and g(Y) with
// f(X) < g(Y) where X ⋖ Y, f(X) = g(Y) where X ≐ Y and f(X) > g(Y) where
// X ⋗ Y. As the Dragon Book builds them: a node f_X and g_Y per symbol,
// the nodes of X ≐ Y made one, an edge f_X → g_Y for X ⋗ Y and g_Y → f_X
// for X ⋖ Y; each function is the longest path from its node. A cycle means
// there are none, and the cycle is what forbids them. The longest paths come
// from a walk in topological order, so nothing recurses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar/parsing/precedence_matrix.h"

namespace chaingen {

// One relation of a cycle: the cell and the relation in it.
struct PrecedenceStepOfCycle {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  Relation relation = Relation::kLess;
};

struct PrecedenceFunctions {
  bool exist = false;
  std::vector<std::int64_t> f, g;  // by symbol of the matrix, when they exist
  // When they do not: the relations around a cycle, each following on the
  // one before through its node or one made equal to it.
  std::vector<PrecedenceStepOfCycle> cycle;
};

PrecedenceFunctions precedenceFunctions(const PrecedenceMatrix& matrix);

// "f(a) > g(b) = f(c) > g(a) = f(a)": the cycle as the inequalities it asks
// for, with the equalities of ≐ that join them.
std::string cycleText(const PrecedenceMatrix& matrix, const PrecedenceFunctions& functions);

}  // namespace chaingen
