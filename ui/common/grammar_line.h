// The line a window shows under its title naming the grammar and limits it
// works on ("Грамматика: S → SS | a; длина 4, глубина 10"), and a note with a
// button once the main window has moved on to another grammar.
//
// How a window uses it:
//   auto* line = new GrammarLine;                       // in its layout
//   line->setGrammar(grammar);                          // each time it takes one
//   connect(form, &MainWindow::grammarChanged, line, &GrammarLine::markOutOfDate);
//   connect(line, &GrammarLine::takeRequested, this, [] { /* take the new one */ });
// `setGrammar` (or `setGrammars` for a window with two) clears the mark. A
// window that takes the new grammar by itself calls `setGrammar` instead of
// marking.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "grammar/core/grammar_state.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace chaingen::ui {

class GrammarLine : public QWidget {
  Q_OBJECT

 public:
  explicit GrammarLine(QWidget* parent = nullptr);

  // Shows `grammar` under the caption "Грамматика" and clears the mark.
  void setGrammar(const GrammarState& grammar);
  // One line per grammar, each already described (see `describe`).
  void setLines(const QStringList& lines);
  // Says that the main window holds another grammar now, with a button
  // that asks for it (`takeRequested`). Does nothing before a grammar is set.
  void markOutOfDate();
  bool isOutOfDate() const;

  QString text() const;
  QLabel* label() const { return label_; }
  QLabel* note() const { return note_; }
  QPushButton* takeButton() const { return take_; }

  // "<caption>: S → SS | a; длина 4, глубина 10": the rules by nonterminal in
  // alphabet order, each with its alternatives; a long grammar is cut with
  // "…" after `kMaxShown` characters.
  static QString describe(const GrammarState& grammar, const QString& caption);
  static constexpr qsizetype kMaxShown = 300;

 signals:
  void takeRequested();

 private:
  QLabel* label_;
  QLabel* note_;
  QPushButton* take_;
};

}  // namespace chaingen::ui
