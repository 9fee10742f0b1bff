// Qt's own texts in Russian, as the program's are: the file dialogs'
// "Перейти к:" and "Имя файла:", the buttons of message boxes, the
// "Копировать / Выделить всё" menu of text fields. Qt ships them as its
// translation `qtbase_ru.qm` (Debian: qt6-translations-l10n), which is loaded
// from Qt's translations folder whatever the system's language.
#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QCoreApplication;
QT_END_NAMESPACE

namespace chaingen::ui {

// Installs Qt's Russian translation into `application`; false when it is not
// installed, and Qt's texts then stay English.
bool installQtTranslation(QCoreApplication& application);

// While it lives, Qt's own texts are English again: the main window's file
// dialog keeps the platform's texts it has always had, while the workbench's
// windows speak Russian throughout.
class PlatformTextsInEnglish {
 public:
  PlatformTextsInEnglish();
  ~PlatformTextsInEnglish();
  PlatformTextsInEnglish(const PlatformTextsInEnglish&) = delete;
  PlatformTextsInEnglish& operator=(const PlatformTextsInEnglish&) = delete;

 private:
  bool removed_ = false;
};

}  // namespace chaingen::ui
