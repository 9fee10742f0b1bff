/*
 * Puts a filter in front of the Qt message handler already installed, dropping one accessibility
 * warning and forwarding the rest.
 */
#include "ui/common/qt_messages.h"

#include <QString>
#include <QtGlobal>

namespace chaingen::ui {

namespace {

QtMessageHandler previousHandler = nullptr;

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("QAccessibleTable::child:")))
    return;
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void filterQtWarnings() {
  const QtMessageHandler previous = qInstallMessageHandler(filtered);
  // On a repeated call the handler replaced is `filtered` itself; storing it would make the filter
  // call itself endlessly.
  if (previous != filtered) previousHandler = previous;
}

}  // namespace chaingen::ui
