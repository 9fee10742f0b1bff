// What the parsing window's tests share: a grammar as rule lines
// ("S=aSb"), the first nonterminal its start symbol, every rule read.
#pragma once

#include <QString>
#include <QStringList>

#include "grammar/core/validation.h"

namespace chaingen::ui::testing {

inline chaingen::RunInput grammarOf(const QString& nonterminals, const QString& terminals,
                                    const QStringList& rules) {
  chaingen::RunInput input = chaingen::sampleInput();
  input.nonterminals = nonterminals.toStdString();
  input.terminals = terminals.toStdString();
  input.startSymbol = nonterminals.left(1).toStdString();
  input.allRules = true;
  input.rules.clear();
  for (const QString& rule : rules) {
    input.rules.push_back(
        {rule.section('=', 0, 0).toStdString(), rule.section('=', 1).toStdString()});
  }
  return input;
}

}  // namespace chaingen::ui::testing
