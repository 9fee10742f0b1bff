#include "ui/workbench/length_chart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <utility>

#include "ui/common/ui_texts.h"

namespace chaingen::ui {

namespace {

// Screen readers are told the chart is a chart; its description holds the
// numbers.
QAccessibleInterface* chartInterface(const QString& className, QObject* object) {
  if (className == QLatin1String(LengthChart::staticMetaObject.className()) &&
      object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
  return nullptr;
}

}  // namespace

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
  describe();
}

void LengthChart::setCounts(std::vector<std::uint64_t> counts) {
  counts_ = std::move(counts);
  describe();
  update();
}

void LengthChart::setEmptyText(const QString& text) {
  emptyText_ = text;
  describe();
  update();
}

QSize LengthChart::sizeHint() const { return {420, 220}; }

QSize LengthChart::minimumSizeHint() const { return {200, 120}; }

void LengthChart::describe() {
  if (counts_.empty()) {
    setAccessibleDescription(emptyText_);
    return;
  }
  QStringList bars;
  for (std::size_t length = 0; length < counts_.size(); ++length)
    bars << texts::kChartBar.arg(length).arg(counts_[length]);
  setAccessibleDescription(bars.join(QStringLiteral("; ")));
}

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

  // Room for the counts above the bars, the lengths and the axis caption below.
  const int top = area.top() + textHeight;
  const int baseline = area.bottom() - 2 * textHeight - 2;
  const int plotHeight = std::max(1, baseline - top);
  const auto bars = static_cast<int>(counts_.size());
  const double slot = static_cast<double>(area.width()) / bars;
  const int barWidth = std::max(1, static_cast<int>(slot * 0.7));
  const std::uint64_t highest =
      std::max<std::uint64_t>(1, *std::max_element(counts_.begin(), counts_.end()));

  painter.setPen(colours.color(QPalette::Text));
  painter.drawLine(area.left(), baseline, area.right(), baseline);

  // Labels only where they fit next to each other.
  const int labelWidth = metrics.horizontalAdvance(QString::number(bars - 1)) + 4;
  const int labelEvery = std::max(1, static_cast<int>(labelWidth / std::max(1.0, slot)) + 1);
  for (int length = 0; length < bars; ++length) {
    const std::uint64_t count = counts_[static_cast<std::size_t>(length)];
    const int centre = area.left() + static_cast<int>(slot * (length + 0.5));
    const int height = count == 0 ? 0
                                  : std::max(1, static_cast<int>(static_cast<double>(plotHeight) *
                                                                 static_cast<double>(count) /
                                                                 static_cast<double>(highest)));
    const QRect bar(centre - barWidth / 2, baseline - height, barWidth, height);
    if (height > 0) painter.fillRect(bar, colours.color(QPalette::Highlight));

    painter.setPen(colours.color(QPalette::Text));
    if (length % labelEvery == 0) {
      const QRect below(centre - labelWidth, baseline + 1, 2 * labelWidth, textHeight);
      painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop, QString::number(length));
      const QString countText = QString::number(count);
      if (metrics.horizontalAdvance(countText) <= static_cast<int>(slot * labelEvery))
        painter.drawText(
            QRect(centre - static_cast<int>(slot * labelEvery / 2), bar.top() - textHeight,
                  static_cast<int>(slot * labelEvery), textHeight),
            Qt::AlignHCenter | Qt::AlignBottom, countText);
    }
  }
  painter.drawText(QRect(area.left(), area.bottom() - textHeight, area.width(), textHeight),
                   Qt::AlignHCenter | Qt::AlignBottom, texts::kChartLength);
}

}  // namespace chaingen::ui
