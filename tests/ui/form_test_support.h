// Helpers shared by the window's tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ui/Unit1.h"
#include "ui/error_reporting.h"
#include "ui/limited_line_edit.h"
#include "ui/result_list_model.h"
#include "ui/rule_grid.h"

namespace chaingen::ui::testing {

// Keeps the texts the window reports instead of showing boxes.
class CapturingReporter final : public ErrorReporter {
 public:
  void reportError(const QString& message) override { errors << message; }
  void reportRaised(const QString& message) override { raised << message; }

  bool empty() const { return errors.isEmpty() && raised.isEmpty(); }
  void clear() {
    errors.clear();
    raised.clear();
  }

  QStringList errors;  // the error dialog's texts
  QStringList raised;  // the default error handler's texts, unshaped
};

// A window with a capturing reporter.
struct FormFixture {
  CapturingReporter reporter;
  std::unique_ptr<TForm1> form = std::make_unique<TForm1>(&reporter);
};

inline QStringList listItems(const ResultListModel& list) {
  QStringList items;
  for (const std::string& line : list.lines()) items << QString::fromStdString(line);
  return items;
}

inline const QStringList& sampleChains() {
  static const QStringList chains = {"aa",   "aaa",   "aaaa", "aaaaa", "baa",
                                     "baaa", "baaaa", "bbaa", "bbaaa", "bbbaa"};
  return chains;
}

// The rule rows 1 to 20 as "left/right", empty rows left out at the end.
inline QStringList gridRules(const RuleGrid& grid) {
  QStringList rows;
  for (int row = 1; row < RuleGrid::kRows; ++row)
    rows << grid.cell(0, row) + u'/' + grid.cell(1, row);
  while (!rows.isEmpty() && rows.back() == u"/") rows.removeLast();
  return rows;
}

inline void setRules(TForm1& form, const QList<QPair<QString, QString>>& rules) {
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < rules.size();
    form.StringGrid1->setCell(0, row, filled ? rules[row - 1].first : QString());
    form.StringGrid1->setCell(1, row, filled ? rules[row - 1].second : QString());
  }
}

// S -> aS | bS | a | b: every chain over {a, b}; 2^(n+1) - 2 of them up to
// length n.
inline void setAllChainsGrammar(TForm1& form, int length) {
  form.Edit1->setText("S");
  form.Edit2->setText("ab");
  form.Edit3->setText(QString::number(length));
  form.Edit4->setText("S");
  form.Edit6->setText(QString::number(length));
  setRules(form, {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}});
}

// S -> aS | bS | a | b with length and depth 40: far more chains than any run
// finishes, so it runs until it is cancelled.
inline void startEndlessRun(TForm1& form) {
  setAllChainsGrammar(form, 40);
  form.Button2->click();
}

// Presses `button` and waits until the run it starts has ended.
inline bool runWith(TForm1& form, QAbstractButton* button, int timeoutMs = 120000) {
  QSignalSpy finished(&form, &TForm1::runFinished);
  button->click();
  if (!form.isGenerating()) return false;
  return finished.wait(timeoutMs);
}

}  // namespace chaingen::ui::testing
