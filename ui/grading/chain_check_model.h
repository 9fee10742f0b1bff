// The chain-check window's table: one row per line of the file, with the
// line's number, its chain and the verdict, and the verdict's kind for the
// filter (`kKindRole`). A very long chain is shown by its start, the empty
// chain as the empty symbol; the chain itself is in `kChainRole`.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <vector>

namespace chaingen::ui {

// The verdict kinds, in the order the filter and the counts list them.
enum class CheckKind {
  kListed,
  kTooLong,
  kTooDeep,
  kNotDerivable,
  kForeign,
  kNotUtf8,
  kOutOfMemory
};
inline constexpr int kCheckKinds = 7;
QString kindName(CheckKind kind);

struct CheckedChain {
  int line = 0;  // from 1
  QString chain;
  QString verdict;
  CheckKind kind = CheckKind::kNotDerivable;
};

class ChainCheckModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kKindRole = Qt::UserRole + 1;   // the CheckKind as an int
  static constexpr int kChainRole = Qt::UserRole + 2;  // the whole chain
  static constexpr int kShownSymbols = 200;            // a longer chain is shown by its start

  using QAbstractTableModel::QAbstractTableModel;

  void setRows(std::vector<CheckedChain> rows);
  // What the empty chain is shown as.
  void setEmptySymbol(const QString& symbol) { emptySymbol_ = symbol; }
  const std::vector<CheckedChain>& rows() const { return rows_; }
  // Rows of each kind.
  std::array<int, kCheckKinds> counts() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<CheckedChain> rows_;
  QString emptySymbol_;
};

}  // namespace chaingen::ui
