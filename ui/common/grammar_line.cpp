/*
 * Turns a grammar into one line of rules and limits, and keeps a note with a button below it for
 * when that line is stale. Text flows one way: `setGrammar` passes the grammar through `describe`
 * to `setLines`, which fills the label, clears the mark and reveals the widget, hidden until then.
 * The mark has no field of its own: whether the note is hidden is the whole state, so note and
 * button are shown and hidden together.
 */
#include "ui/common/grammar_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "grammar/core/text.h"
#include "ui/common/ui_texts.h"

namespace chaingen::ui {

GrammarLine::GrammarLine(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      note_(new QLabel(texts::kGrammarOutOfDate, this)),
      take_(new QPushButton(texts::kGrammarTake, this)) {
  setObjectName(QStringLiteral("grammarLine"));
  label_->setObjectName(QStringLiteral("grammarText"));
  label_->setWordWrap(true);
  // Rules may hold `<` or `&`, which automatic format detection could take for rich text.
  label_->setTextFormat(Qt::PlainText);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  note_->setObjectName(QStringLiteral("grammarOutOfDate"));
  note_->setWordWrap(true);
  QFont bold = note_->font();
  bold.setBold(true);
  note_->setFont(bold);
  take_->setObjectName(QStringLiteral("takeGrammar"));
  take_->setAutoDefault(true);
  connect(take_, &QPushButton::clicked, this, &GrammarLine::takeRequested);

  auto* mark = new QHBoxLayout;
  mark->setContentsMargins(0, 0, 0, 0);
  mark->addWidget(note_, 1);
  mark->addWidget(take_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
  layout->addLayout(mark);
  note_->hide();
  take_->hide();
  hide();
}

QString GrammarLine::describe(const GrammarState& grammar, const QString& caption) {
  std::string rules;
  const std::u32string nonterminals = decodeUtf8(grammar.Nonterminals);
  for (std::size_t i = 0; i < nonterminals.size(); ++i) {
    const int row = nonterminalIndex(grammar, nonterminals[i]);
    // Rows count from 1: in the alphabet `SAS` the last S has i = 2 but row 1, not 3.
    if (row != static_cast<int>(i) + 1) continue;  // a repeated symbol
    const std::vector<std::string> alternatives = grammar.RuleTable.alternatives(row);
    if (alternatives.empty()) continue;
    if (!rules.empty()) rules += ", ";
    rules += encodeUtf8(std::u32string(1, nonterminals[i])) + " → ";
    for (std::size_t k = 0; k < alternatives.size(); ++k) {
      if (k > 0) rules += " | ";
      rules += alternatives[k].empty() ? grammar.EmptySymbol : alternatives[k];
    }
  }
  QString shown = QString::fromStdString(rules);
  // Only the rules are cut, before the limits are filled in, so length and depth stay readable
  // after a long grammar.
  if (shown.size() > kMaxShown) shown = shown.left(kMaxShown) + QStringLiteral("…");
  return texts::kGrammarLine.arg(caption, shown).arg(grammar.MaxChainLength).arg(grammar.MaxDepth);
}

void GrammarLine::setGrammar(const GrammarState& grammar) {
  setLines({describe(grammar, texts::kGrammarCaption)});
}

void GrammarLine::setLines(const QStringList& lines) {
  label_->setText(lines.join(u'\n'));
  label_->setAccessibleName(label_->text());
  note_->hide();
  take_->hide();
  show();
}

void GrammarLine::markOutOfDate() {
  if (label_->text().isEmpty()) return;
  note_->show();
  take_->show();
}

// `isHidden` reads the note's own flag, so the answer holds even while the window around it is not
// shown.
bool GrammarLine::isOutOfDate() const { return !note_->isHidden(); }

QString GrammarLine::text() const { return label_->text(); }

}  // namespace chaingen::ui
