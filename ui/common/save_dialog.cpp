/*
 * Asks for a save path in Qt's own file dialog, and turns a writer's fault into the text to show.
 */
#include "ui/common/save_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "grammar_file/messages.h"
#include "ui/common/ui_texts.h"

namespace chaingen::ui {

QString saveFaultText(const std::string& fault, const QString& path) {
  // The fault is told apart by how its text begins, so the writer's message must keep starting
  // with `kCannotWriteFile`.
  if (fault.starts_with(messages::kCannotWriteFile)) return texts::kCannotWrite.arg(path);
  return QString::fromStdString(fault);
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& note) {
  QFileDialog dialog(parent, caption);
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  // A native dialog would have no Qt grid layout on screen for the note to go into.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(texts::kTextFilesFilter);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (!note.isEmpty()) {
    if (auto* layout = qobject_cast<QGridLayout*>(dialog.layout())) {
      auto* label = new QLabel(note, &dialog);
      label->setObjectName(QStringLiteral("saveNote"));
      label->setWordWrap(true);
      // A row index equal to the row count adds a new row at the bottom, here spanning all
      // columns.
      layout->addWidget(label, layout->rowCount(), 0, 1, layout->columnCount());
    }
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace chaingen::ui
