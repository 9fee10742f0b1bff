// The program: one window with the sample grammar filled in.

#include <QApplication>
#include <QIcon>

#include "ui/common/qt_messages.h"
#include "ui/common/qt_translation.h"
#include "ui/main_window/main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Qt's own texts (file dialogs, message box buttons) in Russian too.
  chaingen::ui::installQtTranslation(application);
  chaingen::ui::filterQtWarnings();
  // The installed desktop entry and icon (data/), so a desktop can match the
  // window to its menu entry and show the icon in the task bar.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.chaingen.chaingen"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.chaingen.chaingen")));
  chaingen::ui::MainWindow window;
  window.show();
  return application.exec();
}
