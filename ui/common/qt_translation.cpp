/*
 * Loads Qt's Russian texts into a translator that the application owns, and lets a scope object
 * take it out and put it back through the shared `installed` pointer.
 */
#include "ui/common/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace chaingen::ui {

namespace {
QTranslator* installed = nullptr;  // the translation installQtTranslation loaded
}  // namespace

bool installQtTranslation(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (!translator->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  if (!QCoreApplication::installTranslator(translator)) return false;
  installed = translator;
  return true;
}

PlatformTextsInEnglish::PlatformTextsInEnglish() {
  // Remembers whether this object took the translator out: of two nested objects the inner one
  // finds it gone, so only the outer one restores it.
  if (installed) removed_ = QCoreApplication::removeTranslator(installed);
}

PlatformTextsInEnglish::~PlatformTextsInEnglish() {
  if (removed_ && installed) QCoreApplication::installTranslator(installed);
}

}  // namespace chaingen::ui
