// The tool display: a modeless tool window docked beside the command bar. Its magazine picture comes
// with the tool display's own work; until then it is an empty frame. UI thread only.
#include <QDialog>

#include "dialogs/dialogs.h"
#include "platform/shell_values.h"

QWidget* dlg_create_tool_display(QWidget* owner) {
  QDialog* d = new QDialog(owner, Qt::Tool);
  d->setObjectName(QStringLiteral("tool_display"));
  d->setModal(false);
  d->setWindowTitle(ui_english ? QStringLiteral("Tools") : QString::fromUtf8("工具"));
  d->resize(220, 220);
  return d;
}
