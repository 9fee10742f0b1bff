// A bar chart of how many chains each length has, painted with QPainter.
//
// Bar i stands for length i. A value axis on the left gives the scale,
// linear or logarithmic (powers of ten); the logarithmic one is chosen by
// itself when the counts span more than two orders of magnitude, and either
// can be chosen by hand. Each bar carries its count above it where it fits,
// and in a tooltip under the mouse; the accessible description lists the
// same numbers as text, so a screen reader can read the chart.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

namespace chaingen::ui {

class LengthChart : public QWidget {
  Q_OBJECT

 public:
  explicit LengthChart(QWidget* parent = nullptr);

  // counts[i] is the number of chains of length i. The scale becomes the
  // one that suits them (`suitsLogScale`).
  void setCounts(std::vector<std::uint64_t> counts);
  const std::vector<std::uint64_t>& counts() const { return counts_; }

  bool logScale() const { return logScale_; }
  void setLogScale(bool on);
  // More than two orders of magnitude between the smallest and the largest
  // count above zero.
  static bool suitsLogScale(const std::vector<std::uint64_t>& counts);

  // Shown instead of bars when there are no counts.
  void setEmptyText(const QString& text);
  QString emptyText() const { return emptyText_; }

  // The bar under `point` (a length), or -1.
  int barAt(QPoint point) const;
  // The tooltip of bar `length`.
  QString barText(int length) const;
  // Where bar `length` is drawn, in the widget's coordinates.
  QRect barRect(int length) const;
  // The value axis' labels, bottom to top, as drawn.
  QStringList axisLabels() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void logScaleChanged(bool on);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Where the plot sits: left edge after the axis labels, top, baseline.
  struct Plot {
    int left = 0;
    int right = 0;
    int top = 0;
    int baseline = 0;
    double slot = 1;
    int barWidth = 1;
  };
  Plot plot() const;
  // The axis' values, bottom to top, and the value at the top of the plot.
  std::vector<std::uint64_t> ticks() const;
  std::uint64_t scaleTop() const;
  // The height of `count` above the baseline, in pixels.
  int heightOf(std::uint64_t count, int plotHeight) const;
  void describe();

  std::vector<std::uint64_t> counts_;
  QString emptyText_;
  bool logScale_ = false;
};

}  // namespace chaingen::ui
