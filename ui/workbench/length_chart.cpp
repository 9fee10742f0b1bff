/*
 * Draws a bar chart of counts indexed by length, on a linear or logarithmic axis, and offers the
 * same numbers as tooltips and as an accessible description. New counts choose the scale
 * themselves; `scaleTop` then fixes the top of the axis, and `heightOf` converts values to pixels
 * for both bars and ticks. The geometry is not stored: `plot` works it out from the current size,
 * font and labels, and painting and hit testing both use it, so they agree after a resize. Each
 * change of counts, scale or empty text must refresh the description as well as the picture.
 */
#include "ui/workbench/length_chart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/common/ui_texts.h"

namespace chaingen::ui {

namespace {

// Screen readers are told the chart is a chart; its description holds the
// numbers.
QAccessibleInterface* chartInterface(const QString& className, QObject* object) {
  // The factory is asked about objects of other classes too; returning null leaves those to the
  // other factories.
  if (className == QLatin1String(LengthChart::staticMetaObject.className()) &&
      object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
  return nullptr;
}

// Counts with their digits grouped ("4 194 304").
QString grouped(std::uint64_t value) {
  return QLocale(QLocale::Russian).toString(static_cast<qulonglong>(value));
}

// Returns 0 for an empty list, where dereferencing the result of `max_element` would be undefined.
std::uint64_t highestOf(const std::vector<std::uint64_t>& counts) {
  return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

// 1, 2 or 5 times a power of ten: the smallest such step that gives at most
// four steps up to `highest`.
std::uint64_t linearStep(std::uint64_t highest) {
  // For 37, the steps 1, 2 and 5 give too many divisions and 10 gives 3 full ones, so 10 is
  // returned and the axis ends at 40. For 9, step 2 fits 4 times with a remainder, which would
  // need a fifth step, so 5 is taken.
  std::uint64_t power = 1;
  while (true) {
    for (const std::uint64_t factor : {1, 2, 5}) {
      const std::uint64_t step = power * factor;
      if (highest / step < 4 || (highest / step == 4 && highest % step == 0)) return step;
    }
    if (power > std::numeric_limits<std::uint64_t>::max() / 10) return power;
    power *= 10;
  }
}

}  // namespace

// The accessibility factory is global to the application, so the static initialiser installs it
// once, with the first chart created.
LengthChart::LengthChart(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(chartInterface);
    return true;
  }();
  (void)installed;
  setAccessibleName(texts::kAnalysisChart);
  // Reachable by Tab, so a screen reader reads it out in turn.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setMouseTracking(true);
  describe();
}

// True when the highest count is at least 101 times the lowest one above zero, by integer
// division: 1 and 101 qualify, 1 and 100 do not. Zeros are left out, as they have no logarithm and
// would make the division impossible.
bool LengthChart::suitsLogScale(const std::vector<std::uint64_t>& counts) {
  std::uint64_t lowest = 0;
  for (const std::uint64_t count : counts)
    if (count > 0 && (lowest == 0 || count < lowest)) lowest = count;
  return lowest > 0 && highestOf(counts) / lowest > 100;
}

// New counts override a scale the user chose earlier. `logScale_` is set before the signal, so a
// connected switch that calls `setLogScale` back finds the value unchanged and the exchange stops
// there.
void LengthChart::setCounts(std::vector<std::uint64_t> counts) {
  counts_ = std::move(counts);
  const bool log = suitsLogScale(counts_);
  if (log != logScale_) {
    logScale_ = log;
    emit logScaleChanged(log);
  }
  describe();
  update();
}

void LengthChart::setLogScale(bool on) {
  if (on == logScale_) return;
  logScale_ = on;
  describe();
  update();
  emit logScaleChanged(on);
}

void LengthChart::setEmptyText(const QString& text) {
  emptyText_ = text;
  describe();
  update();
}

QSize LengthChart::sizeHint() const { return {420, 220}; }

QSize LengthChart::minimumSizeHint() const { return {200, 120}; }

// The description names the scale and lists every length with its count, zeros included; without
// counts it is the empty text.
void LengthChart::describe() {
  if (counts_.empty()) {
    setAccessibleDescription(emptyText_);
    return;
  }
  QStringList bars;
  for (std::size_t length = 0; length < counts_.size(); ++length)
    bars << texts::kChartBar.arg(length).arg(counts_[length]);
  setAccessibleDescription((logScale_ ? texts::kChartLogScale : texts::kChartLinearScale) +
                           QStringLiteral(". ") + bars.join(QStringLiteral("; ")));
}

// The top of the axis: the highest count rounded up to a step (linear) or to
// a power of ten (logarithmic).
std::uint64_t LengthChart::scaleTop() const {
  // At least 1, so that an empty or all-zero chart still has an axis of some height and `heightOf`
  // never divides by zero.
  const std::uint64_t highest = std::max<std::uint64_t>(1, highestOf(counts_));
  if (logScale_) {
    std::uint64_t top = 1;
    while (top < highest && top <= std::numeric_limits<std::uint64_t>::max() / 10) top *= 10;
    // A highest count of 1 would give a top of 1, whose logarithm is 0 and is the divisor in
    // `heightOf`.
    return std::max<std::uint64_t>(top, 10);
  }
  const std::uint64_t step = linearStep(highest);
  const std::uint64_t steps = highest / step + (highest % step ? 1 : 0);
  return step * steps;
}

// The log axis starts at 1, since zero has no place on it, and goes up in powers of ten; the
// linear axis runs from 0 in the same steps `scaleTop` rounded to. There is always at least one
// tick.
std::vector<std::uint64_t> LengthChart::ticks() const {
  std::vector<std::uint64_t> values;
  const std::uint64_t top = scaleTop();
  if (logScale_) {
    for (std::uint64_t value = 1;; value *= 10) {
      values.push_back(value);
      if (value >= top) break;
    }
    return values;
  }
  const std::uint64_t step = linearStep(std::max<std::uint64_t>(1, highestOf(counts_)));
  for (std::uint64_t value = 0; value <= top; value += step) values.push_back(value);
  return values;
}

QStringList LengthChart::axisLabels() const {
  QStringList labels;
  if (counts_.empty()) return labels;
  for (const std::uint64_t value : ticks()) labels << grouped(value);
  return labels;
}

int LengthChart::heightOf(std::uint64_t count, int plotHeight) const {
  if (count == 0) return 0;
  const double top = static_cast<double>(scaleTop());
  // On a log axis with top 10000 and 200 pixels, a count of 100 gives 2 / 4 of the height, 100
  // pixels; on a linear axis with the same top it gives 2.
  const double share = logScale_ ? std::log10(static_cast<double>(count)) / std::log10(top)
                                 : static_cast<double>(count) / top;
  // A count above zero always shows, even 1 at the foot of a logarithmic axis.
  return std::max(2, static_cast<int>(std::lround(plotHeight * share)));
}

// The margins taken off here must match those in `paintEvent`, which places the axis labels and
// the caption by the same area. The left edge leaves room for the widest label, so it moves with
// the scale and the counts.
LengthChart::Plot LengthChart::plot() const {
  const QRect area = rect().adjusted(8, 6, -8, -6);
  const QFontMetrics metrics = fontMetrics();
  int labelWidth = 0;
  for (const QString& label : axisLabels())
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
  Plot plot;
  plot.left = area.left() + labelWidth + 8;
  plot.right = area.right();
  // Room for the counts above the bars, the lengths and the axis caption below.
  plot.top = area.top() + metrics.height();
  plot.baseline = area.bottom() - 2 * metrics.height() - 2;
  const auto bars = std::max<std::size_t>(1, counts_.size());
  // The width is kept at 1 or more, so the slot is never zero and `barAt` can divide by it. Ten
  // lengths over 300 pixels get slots of 30 and bars of 21.
  plot.slot = static_cast<double>(std::max(1, plot.right - plot.left)) / static_cast<double>(bars);
  plot.barWidth = std::max(1, static_cast<int>(plot.slot * 0.7));
  return plot;
}

// A length outside the counts gives an empty rectangle. A zero count gives one of no height
// standing on the baseline, whose horizontal position `paintEvent` still uses for the labels.
QRect LengthChart::barRect(int length) const {
  if (length < 0 || static_cast<std::size_t>(length) >= counts_.size()) return {};
  const Plot at = plot();
  const int height =
      heightOf(counts_[static_cast<std::size_t>(length)], std::max(1, at.baseline - at.top));
  const int centre = at.left + static_cast<int>(at.slot * (length + 0.5));
  return {centre - at.barWidth / 2, at.baseline - height, at.barWidth, height};
}

// Only the horizontal position picks the bar, so pointing above a short bar or at the length under
// it works too. The right edge can compute to one past the last length, which the final check
// turns into -1.
int LengthChart::barAt(QPoint point) const {
  if (counts_.empty()) return -1;
  const Plot at = plot();
  if (point.x() < at.left || point.x() > at.right || point.y() < at.top ||
      point.y() > at.baseline + fontMetrics().height())
    return -1;
  const auto length = static_cast<int>((point.x() - at.left) / at.slot);
  return length >= 0 && static_cast<std::size_t>(length) < counts_.size() ? length : -1;
}

QString LengthChart::barText(int length) const {
  if (length < 0 || static_cast<std::size_t>(length) >= counts_.size()) return {};
  return texts::kChartBar.arg(length).arg(grouped(counts_[static_cast<std::size_t>(length)]));
}

// Tooltips are answered here because the text depends on the position; away from the bars a
// tooltip still showing is hidden.
bool LengthChart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int length = barAt(help->pos());
    if (length >= 0)
      QToolTip::showText(help->globalPos(), barText(length), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

// The focus frame is drawn by `paintEvent`, so gaining or losing the focus needs a repaint.
void LengthChart::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void LengthChart::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void LengthChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPalette& colours = palette();
  const QRect area = rect().adjusted(8, 6, -8, -6);
  const QFontMetrics metrics = fontMetrics();
  const int textHeight = metrics.height();

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
  if (counts_.empty()) {
    painter.setPen(colours.color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    return;
  }

  const Plot at = plot();
  const int plotHeight = std::max(1, at.baseline - at.top);
  const auto bars = static_cast<int>(counts_.size());

  // The value axis: a line, and a label and a faint grid line per tick.
  QColor grid = colours.color(QPalette::Mid);
  grid.setAlpha(90);
  const QStringList labels = axisLabels();
  const std::vector<std::uint64_t> values = ticks();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int y = values[i] == 0 ? at.baseline : at.baseline - heightOf(values[i], plotHeight);
    // `heightOf` lifts every value above zero by at least 2 pixels, which is right for a bar but
    // would draw the tick for 1 above the foot of the log axis.
    const int tickY = logScale_ && values[i] == 1 ? at.baseline : y;
    painter.setPen(grid);
    painter.drawLine(at.left, tickY, at.right, tickY);
    painter.setPen(colours.color(QPalette::Text));
    painter.drawLine(at.left - 4, tickY, at.left, tickY);
    painter.drawText(
        QRect(area.left(), tickY - textHeight / 2, at.left - 6 - area.left(), textHeight),
        Qt::AlignRight | Qt::AlignVCenter, labels[static_cast<qsizetype>(i)]);
  }
  painter.drawLine(at.left, at.top, at.left, at.baseline);
  painter.drawLine(at.left, at.baseline, at.right, at.baseline);

  // Labels only where they fit next to each other.
  const int labelWidth = metrics.horizontalAdvance(QString::number(bars - 1)) + 4;
  // With labels 20 pixels wide and slots of 8, this is 2 + 1, so every third length is labelled
  // and each label has 24 pixels.
  const int labelEvery = std::max(1, static_cast<int>(labelWidth / std::max(1.0, at.slot)) + 1);
  for (int length = 0; length < bars; ++length) {
    const std::uint64_t count = counts_[static_cast<std::size_t>(length)];
    const QRect bar = barRect(length);
    const int centre = bar.center().x();
    if (bar.height() > 0) painter.fillRect(bar, colours.color(QPalette::Highlight));

    painter.setPen(colours.color(QPalette::Text));
    if (length % labelEvery == 0) {
      const QRect below(centre - labelWidth, at.baseline + 1, 2 * labelWidth, textHeight);
      painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop, QString::number(length));
      const QString countText = QString::number(count);
      // A count too wide for the slots its label covers is left out rather than drawn over its
      // neighbours; the tooltip still gives it.
      if (metrics.horizontalAdvance(countText) <= static_cast<int>(at.slot * labelEvery))
        painter.drawText(
            QRect(centre - static_cast<int>(at.slot * labelEvery / 2), bar.top() - textHeight,
                  static_cast<int>(at.slot * labelEvery), textHeight),
            Qt::AlignHCenter | Qt::AlignBottom, countText);
    }
  }
  painter.drawText(QRect(at.left, area.bottom() - textHeight, at.right - at.left, textHeight),
                   Qt::AlignHCenter | Qt::AlignBottom, texts::kChartLength);
}

}  // namespace chaingen::ui
