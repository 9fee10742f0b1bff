// Saving from any window: the program's own dialog that asks for a file
// name, and the message a writer's fault gives.
#pragma once

#include <QString>
#include <string>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace chaingen::ui {

// Asks for a file name to save to, in the program's own file dialog, with
// `note` below the file list when it is not empty. Empty when cancelled.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& note = {});

// A writer's fault saving to `path`: its "cannot write" message with the file
// name in «», as the windows name files; a reason the grammar cannot be saved
// stays as it is.
QString saveFaultText(const std::string& fault, const QString& path);

}  // namespace chaingen::ui
