// The program: one window with the sample grammar filled in.

#include <QApplication>

#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  chaingen::ui::TForm1 Form1;
  Form1.show();
  return application.exec();
}
