// Helpers shared by the window's tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ui/common/background_job.h"
#include "ui/common/error_reporting.h"
#include "ui/common/limited_line_edit.h"
#include "ui/common/result_list_model.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/rule_grid.h"
#include "ui/main_window/workbench_wiring.h"

namespace chaingen::ui::testing {

// Keeps the texts the window reports instead of showing boxes.
class CapturingReporter final : public ErrorReporter {
 public:
  void reportError(const QString& message) override { errors << message; }
  void reportRaised(const QString& message) override { raised << message; }
  void reportFault(const QString& message) override { faults << message; }

  bool empty() const { return errors.isEmpty() && raised.isEmpty() && faults.isEmpty(); }
  void clear() {
    errors.clear();
    raised.clear();
    faults.clear();
  }

  QStringList errors;  // the error dialog's texts
  QStringList raised;  // the default error handler's texts, unshaped
  QStringList faults;  // the other windows' fault texts
};

// The window's controls, found by their object names as assistive tools
// find them.
template <typename Control>
Control* control(const MainWindow& form, const char* name) {
  auto* found = form.findChild<Control*>(QString::fromLatin1(name));
  if (!found) qFatal("the window has no control %s", name);
  return found;
}

inline LimitedLineEdit* nonterminalsField(const MainWindow& form) {
  return control<LimitedLineEdit>(form, "Edit1");
}
inline LimitedLineEdit* terminalsField(const MainWindow& form) {
  return control<LimitedLineEdit>(form, "Edit2");
}
inline LimitedLineEdit* chainLengthField(const MainWindow& form) {
  return control<LimitedLineEdit>(form, "Edit3");
}
inline LimitedLineEdit* startSymbolField(const MainWindow& form) {
  return control<LimitedLineEdit>(form, "Edit4");
}
inline LimitedLineEdit* emptySymbolField(const MainWindow& form) {
  return control<LimitedLineEdit>(form, "Edit5");
}
inline LimitedLineEdit* depthField(const MainWindow& form) {
  return control<LimitedLineEdit>(form, "Edit6");
}
inline RuleGrid* ruleGrid(const MainWindow& form) { return control<RuleGrid>(form, "StringGrid1"); }
inline QListView* resultList(const MainWindow& form) {
  return control<QListView>(form, "ListBox1");
}
inline QPushButton* loadButton(const MainWindow& form) {
  return control<QPushButton>(form, "Button1");
}
inline QPushButton* leftmostButton(const MainWindow& form) {
  return control<QPushButton>(form, "Button2");
}
inline QPushButton* rightmostButton(const MainWindow& form) {
  return control<QPushButton>(form, "Button3");
}
inline QPushButton* exitButton(const MainWindow& form) {
  return control<QPushButton>(form, "Button4");
}
inline QLabel* nonterminalsLabel(const MainWindow& form) { return control<QLabel>(form, "Label1"); }
inline QLabel* terminalsLabel(const MainWindow& form) { return control<QLabel>(form, "Label2"); }
inline QLabel* startSymbolLabel(const MainWindow& form) { return control<QLabel>(form, "Label3"); }
inline QLabel* titleLabel(const MainWindow& form) { return control<QLabel>(form, "Label4"); }
inline QLabel* rulesLabel(const MainWindow& form) { return control<QLabel>(form, "Label5"); }
inline QLabel* chainLengthLabel(const MainWindow& form) { return control<QLabel>(form, "Label6"); }
inline QLabel* chainCountCaption(const MainWindow& form) { return control<QLabel>(form, "Label7"); }
inline QLabel* chainCountLabel(const MainWindow& form) { return control<QLabel>(form, "Label8"); }
inline QLabel* depthLabel(const MainWindow& form) { return control<QLabel>(form, "Label9"); }
inline QLabel* emptySymbolLabel(const MainWindow& form) { return control<QLabel>(form, "Label10"); }
inline QLabel* authorLabel(const MainWindow& form) { return control<QLabel>(form, "Label11"); }

// A window with a capturing reporter. A job a test held back and then never
// started is not held for the next test.
struct FormFixture {
  ~FormFixture() { BackgroundJob::holdNextJobs(0); }

  CapturingReporter reporter;
  std::unique_ptr<MainWindow> form = std::make_unique<MainWindow>(&reporter);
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

inline void setRules(MainWindow& form, const QList<QPair<QString, QString>>& rules) {
  for (int row = 1; row < RuleGrid::kRows; ++row) {
    const bool filled = row - 1 < rules.size();
    ruleGrid(form)->setCell(0, row, filled ? rules[row - 1].first : QString());
    ruleGrid(form)->setCell(1, row, filled ? rules[row - 1].second : QString());
  }
}

// S -> aS | bS | a | b: every chain over {a, b}; 2^(n+1) - 2 of them up to
// length n.
inline void setAllChainsGrammar(MainWindow& form, int length) {
  nonterminalsField(form)->setText("S");
  terminalsField(form)->setText("ab");
  chainLengthField(form)->setText(QString::number(length));
  startSymbolField(form)->setText("S");
  depthField(form)->setText(QString::number(length));
  setRules(form, {{"S", "aS"}, {"S", "bS"}, {"S", "a"}, {"S", "b"}});
}

// Holds the next job that a window starts back until it is cancelled: its
// progress dialog comes up and stays up on a machine of any speed.
inline void holdNextJob() { BackgroundJob::holdNextJobs(1); }

// S -> aS | bS | a | b with length and depth 40, held back: a run that goes
// on until it is cancelled.
inline void startEndlessRun(MainWindow& form) {
  setAllChainsGrammar(form, 40);
  holdNextJob();
  leftmostButton(form)->click();
}

// Presses `button` and waits until the run it starts has ended.
inline bool runWith(MainWindow& form, QAbstractButton* button, int timeoutMs = 120000) {
  QSignalSpy finished(&form, &MainWindow::runFinished);
  button->click();
  if (!form.isGenerating()) return false;
  return finished.wait(timeoutMs);
}

}  // namespace chaingen::ui::testing
