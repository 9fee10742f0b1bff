// A bar chart of how many chains each length has, painted with QPainter.
//
// Bar i stands for length i. Each bar carries its count above it and its
// length below; the accessible description lists the same numbers as text,
// so a screen reader can read the chart.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

namespace chaingen::ui {

class LengthChart : public QWidget {
  Q_OBJECT

 public:
  explicit LengthChart(QWidget* parent = nullptr);

  // counts[i] is the number of chains of length i.
  void setCounts(std::vector<std::uint64_t> counts);
  const std::vector<std::uint64_t>& counts() const { return counts_; }

  // Shown instead of bars when there are no counts.
  void setEmptyText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void describe();

  std::vector<std::uint64_t> counts_;
  QString emptyText_;
};

}  // namespace chaingen::ui
