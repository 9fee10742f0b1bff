// The CYK triangle's table model.
#include "ui/parsing/cyk_triangle_model.h"

#include <QBrush>
#include <algorithm>

#include "ui/parsing/chart_tabs.h"
#include "ui/parsing/chart_texts.h"

namespace chaingen::ui {

namespace texts = chart_texts;

// The reset signals bracket the swap, so a view drops its old indexes. shown_ is taken after
// table_ is assigned, because cellCount() reads the new table; the old highlight goes too, since
// its positions were made for another chain length.
void CykTriangleModel::setTable(std::shared_ptr<const CnfGrammar> grammar,
                                std::shared_ptr<const CykTable> table) {
  beginResetModel();
  grammar_ = std::move(grammar);
  table_ = std::move(table);
  shown_ = cellCount();
  selected_.reset();
  sources_.clear();
  endResetModel();
}

std::size_t CykTriangleModel::cellCount() const { return table_ ? table_->cells.size() : 0; }

// Walks down the lengths: there are n cells of length 1, n-1 of length 2 and so on, and k loses a
// whole row at each step. For n = 3 and k = 4, taking off 3 leaves k = 1 at length 2, which is the
// cell {1, 3}. k must be below cellCount(), or the row counter runs past zero.
CykTriangleModel::Cell CykTriangleModel::cellOfOrder(std::size_t k) const {
  std::uint32_t length = 1;
  for (std::size_t row = table_->length; k >= row; --row, ++length) k -= row;
  const auto from = static_cast<std::uint32_t>(k);
  return Cell{from, from + length};
}

// Cells whose place in the order lies between the old and the new count change their text, so
// those are signalled, whichever way the count moved. Going from 6 to 4 signals the cells 4 and 5.
void CykTriangleModel::setShown(std::size_t shown) {
  shown = std::min(shown, cellCount());
  const std::size_t first = std::min(shown, shown_), last = std::max(shown, shown_);
  shown_ = shown;
  if (last - first > 64) {  // many cells: one signal for the whole triangle
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return;
  }
  for (std::size_t k = first; k < last; ++k) {
    const QModelIndex at = indexOf(cellOfOrder(k));
    emit dataChanged(at, at);
  }
}

// Gathers the cells shaded before and the cells shaded now, so that the old ones lose their colour
// as the new ones gain it. Any cell given here must belong to the current table, as indexOf()
// reads its length.
void CykTriangleModel::setHighlight(std::optional<Cell> selected, std::vector<Cell> sources) {
  std::vector<Cell> changed = sources_;
  if (selected_) changed.push_back(*selected_);
  selected_ = selected;
  sources_ = std::move(sources);
  changed.insert(changed.end(), sources_.begin(), sources_.end());
  if (selected_) changed.push_back(*selected_);
  for (const Cell& cell : changed) {
    const QModelIndex at = indexOf(cell);
    emit dataChanged(at, at);
  }
}

// Row r holds the pieces of length n - r. With n = 3, row 1 and column 1 give {1, 3}, while row 1
// and column 2 would end at 4 and lie outside. The chain's own row has length 0, so it is no cell
// either.
std::optional<CykTriangleModel::Cell> CykTriangleModel::cellAt(const QModelIndex& index) const {
  if (!table_ || !index.isValid()) return std::nullopt;
  const auto n = static_cast<int>(table_->length);
  const int length = n - index.row();
  if (length < 1 || index.column() + length > n) return std::nullopt;
  const auto from = static_cast<std::uint32_t>(index.column());
  return Cell{from, from + static_cast<std::uint32_t>(length)};
}

QModelIndex CykTriangleModel::indexOf(Cell cell) const {
  return index(static_cast<int>(table_->length) - static_cast<int>(cell.to - cell.from),
               static_cast<int>(cell.from));
}

// An empty chain has no rows at all, not a lone row for its symbols.
int CykTriangleModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ || table_->length == 0 ? 0
                                                            : static_cast<int>(table_->length) + 1;
}

int CykTriangleModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->length);
}

QString CykTriangleModel::cellText(Cell cell) const {
  // A cell not filled in yet stays blank, unlike a filled cell without nonterminals, which gets
  // kEmptyCell.
  if (table_->cellIndex(cell.from, cell.to) >= shown_) return {};
  QString text;
  for (const CykEntry& e : table_->cell(cell.from, cell.to)) {
    text += (text.isEmpty() ? QString() : QStringLiteral(", ")) +
            QString::fromStdString(grammar_->nonterminalNames[e.nonterminal]);
  }
  return text.isEmpty() ? texts::kEmptyCell : text;
}

QVariant CykTriangleModel::data(const QModelIndex& index, int role) const {
  if (!table_ || !index.isValid()) return {};
  if (index.row() == static_cast<int>(table_->length)) {
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      return QString::fromStdString(table_->symbols[static_cast<std::size_t>(index.column())]);
    }
    return {};
  }
  const std::optional<Cell> cell = cellAt(index);
  if (!cell) return {};
  const bool selected = selected_ && selected_->from == cell->from && selected_->to == cell->to;
  const bool source = std::any_of(sources_.begin(), sources_.end(), [&](const Cell& c) {
    return c.from == cell->from && c.to == cell->to;
  });
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return cellText(*cell);
    case Qt::BackgroundRole:
      if (selected) return chart_tabs::selectedBrush();
      if (source) return chart_tabs::sourceBrush();
      return {};
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole: {
      // The half-open, zero-based cell becomes an inclusive range counted from one: {1, 3} is
      // described by 2 and 3.
      QString text = texts::kCellDescription.arg(cell->from + 1).arg(cell->to).arg(cellText(*cell));
      if (selected) text += QStringLiteral("; ") + texts::kSelectedCell;
      if (source) text += QStringLiteral("; ") + texts::kSourceCell;
      return text;
    }
    default:
      return {};
  }
}

QVariant CykTriangleModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !table_) return {};
  if (orientation == Qt::Horizontal) return section + 1;
  const int length = static_cast<int>(table_->length) - section;
  return length >= 1 ? QVariant(length) : QVariant(QString());
}

Qt::ItemFlags CykTriangleModel::flags(const QModelIndex& index) const {
  if (cellAt(index) || (table_ && index.row() == static_cast<int>(table_->length))) {
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  }
  return Qt::NoItemFlags;
}

}  // namespace chaingen::ui
