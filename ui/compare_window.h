// "Сравнение грамматик": the window's grammar against a grammar from a file,
// up to the length limit: how many chains both list, how many only one of
// them, and the shortest chains of each difference.
#pragma once

#include <QWidget>

namespace chaingen::ui {

class CompareWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CompareWindow(QWidget* parent = nullptr);
};

}  // namespace chaingen::ui
