/*
 * Serves the checked lines to Qt views as a flat table and tallies them by verdict kind. `setRows`
 * swaps in a whole new result, and `data` then answers by role: shown text for the display roles,
 * raw values for sorting, and the kind and full chain for the window's filter and explorer.
 */
#include "ui/grading/chain_check_model.h"

#include "ui/grading/grading_texts.h"

namespace chaingen::ui {

QString kindName(CheckKind kind) {
  switch (kind) {
    case CheckKind::kListed:
      return texts::kKindListed;
    case CheckKind::kTooLong:
      return texts::kKindTooLong;
    case CheckKind::kTooDeep:
      return texts::kKindTooDeep;
    case CheckKind::kNotDerivable:
      return texts::kKindNotDerivable;
    case CheckKind::kForeign:
      return texts::kKindForeign;
    case CheckKind::kNotUtf8:
      return texts::kKindNotUtf8;
    case CheckKind::kOutOfMemory:
      return texts::kKindOutOfMemory;
  }
  return {};
}

// The model reset makes attached views and proxies drop their indexes, so the current row is lost
// and the caller has to set it again.
void ChainCheckModel::setRows(std::vector<CheckedChain> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

std::array<int, kCheckKinds> ChainCheckModel::counts() const {
  std::array<int, kCheckKinds> counts{};
  // The kind is the array index, so `kCheckKinds` must grow with the enum.
  for (const CheckedChain& row : rows_) ++counts[static_cast<std::size_t>(row.kind)];
  return counts;
}

int ChainCheckModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ChainCheckModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant ChainCheckModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const CheckedChain& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case kKindRole:
      return static_cast<int>(row.kind);
    case kChainRole:
      return row.chain;
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      if (index.column() == 0) return row.line;
      if (index.column() == 2) return row.verdict;
      // Sizes are in UTF-16 units: a chain of 250 shows its first 200 and the ellipsis.
      if (row.chain.size() > kShownSymbols) return row.chain.left(kShownSymbols) + u'…';
      return row.chain.isEmpty() ? emptySymbol_ : row.chain;
    case Qt::UserRole:  // what the columns sort by
      if (index.column() == 0) return row.line;
      if (index.column() == 1) return row.chain;
      return static_cast<int>(row.kind);
    default:
      return {};
  }
}

QVariant ChainCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return texts::kCheckFileLine;
    case 1:
      return texts::kCheckFileChain;
    case 2:
      return texts::kCheckFileVerdict;
    default:
      return {};
  }
}

}  // namespace chaingen::ui
