// The CYK triangle as a table model: row 0 holds the cells of the whole
// chain, row n-1 the single symbols, row n the chain itself; column i the
// cells starting at the i-th symbol. Only the first `shown` cells of the
// filling order are shown, for the step mode; the selected cell and the
// cells its chosen way came from are shaded and described.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>

#include "grammar/parsing/cyk.h"

namespace chaingen::ui {

class CykTriangleModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  struct Cell {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
  };

  void setTable(std::shared_ptr<const CnfGrammar> grammar, std::shared_ptr<const CykTable> table);
  // How many cells are filled in, in the order of filling.
  void setShown(std::size_t shown);
  std::size_t shown() const { return shown_; }
  std::size_t cellCount() const;
  // Shades the cell and the cells one of its ways came from (none: `sources` empty).
  void setHighlight(std::optional<Cell> selected, std::vector<Cell> sources);

  // The cell at a model index, or nothing outside the triangle.
  std::optional<Cell> cellAt(const QModelIndex& index) const;
  QModelIndex indexOf(Cell cell) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QString cellText(Cell cell) const;
  // The k-th cell in the order of filling: by length, then from the left.
  Cell cellOfOrder(std::size_t k) const;

  std::shared_ptr<const CnfGrammar> grammar_;
  std::shared_ptr<const CykTable> table_;
  std::size_t shown_ = 0;
  std::optional<Cell> selected_;
  std::vector<Cell> sources_;
};

}  // namespace chaingen::ui
