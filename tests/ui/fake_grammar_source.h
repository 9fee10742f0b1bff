// A grammar source with no main window behind it: a bare host window, a
// result list and a rule grid of its own, and the grammar as the test sets
// it. The windows that take a `GrammarSource` are built from it alone.
#pragma once

#include <QListView>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "grammar/core/grammar_state.h"
#include "grammar/core/validation.h"
#include "ui/common/grammar_source.h"
#include "ui/common/result_list_model.h"

namespace chaingen::ui::testing {

class FakeGrammarSource final : public GrammarSource {
 public:
  FakeGrammarSource()
      : window_(std::make_unique<QWidget>()),
        list_(new QListView(window_.get())),
        model_(new ResultListModel(window_.get())),
        grid_(new QTableWidget(kRuleRows, 2, window_.get())) {
    list_->setModel(model_);
  }

  QWidget& host() const override { return *window_; }
  QRect keepClearArea() const override { return {}; }
  QListView* resultList() const override { return list_; }
  ResultListModel* resultModel() const override { return model_; }
  QTableView* ruleGrid() const override { return grid_; }
  RunInput readFields() const override { return fields; }
  const GrammarState& grammarState() const override { return state; }
  std::shared_ptr<const GrammarState> readGrammarForCheck() override {
    auto grammar = std::make_shared<GrammarState>(state);
    if (const auto fault = readGrammar(fields, *grammar)) {
      faults << QString::fromStdString(*fault);
      return nullptr;
    }
    return grammar;
  }
  std::shared_ptr<const GrammarState> lastRunGrammar() const override { return lastRun; }
  std::shared_ptr<const GrammarState> currentGrammar() override {
    return lastRun && !showsFile ? lastRun : readGrammarForCheck();
  }
  bool listShowsFile() const override { return showsFile; }
  QString grammarMisfit(const RunInput&) const override { return misfit; }
  void putGrammar(const RunInput& input) override { put.push_back(input); }

  // Lists `chains` as the chains of a run of `grammar`.
  void listRun(std::shared_ptr<const GrammarState> grammar,
               const std::vector<std::string>& chains) {
    model_->clear();
    for (const std::string& chain : chains) model_->add(chain);
    lastRun = std::move(grammar);
    showsFile = false;
    emit grammarChanged();
  }

  RunInput fields = sampleInput();
  GrammarState state;
  std::shared_ptr<const GrammarState> lastRun;
  bool showsFile = false;
  QString misfit;             // what `grammarMisfit` answers, for any grammar
  std::vector<RunInput> put;  // every grammar put back, in order
  QStringList faults;         // what `readGrammarForCheck` reported

 private:
  std::unique_ptr<QWidget> window_;
  QListView* list_;
  ResultListModel* model_;
  QTableWidget* grid_;
};

}  // namespace chaingen::ui::testing
