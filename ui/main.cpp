// The program: one window with the sample grammar filled in.

#include <QApplication>
#include <QIcon>

#include "ui/common/background_job.h"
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
  // The smoke test holds the first runs back until they are cancelled, so
  // their progress dialogs are up for as long as it needs, on any machine.
  if (const int held = qEnvironmentVariableIntValue("CHAINGEN_HOLD_JOBS"); held > 0)
    chaingen::ui::BackgroundJob::holdNextJobs(held);
  chaingen::ui::MainWindow window;
  window.show();
  return application.exec();
}
