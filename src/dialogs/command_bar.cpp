// The view command bar: a small modeless tool window of 21 buttons docked at the main window's lower
// right corner. The buttons carry their captions; their commands come with the view. UI thread only.
#include <QDialog>
#include <QGridLayout>
#include <QPushButton>

#include "dialogs/dialog_captions.h"
#include "dialogs/dialogs.h"

QWidget* dlg_create_command_bar(QWidget* owner) {
  QDialog* d = new QDialog(owner, Qt::Tool);
  d->setObjectName(QStringLiteral("command_bar"));
  d->setModal(false);
  d->setWindowTitle(QString::fromUtf8(command_bar_captions[0].c_str()));
  QGridLayout* grid = new QGridLayout(d);
  grid->setSpacing(1);
  grid->setContentsMargins(2, 2, 2, 2);
  for (int32_t i = 1; i < COMMAND_BAR_CAPTION_COUNT; ++i) {
    QPushButton* b = new QPushButton(QString::fromUtf8(command_bar_captions[i].c_str()), d);
    b->setObjectName(QStringLiteral("command_bar_button_%1").arg(i));
    b->setEnabled(false);  // view commands come with the view
    grid->addWidget(b, (i - 1) / 3, (i - 1) % 3);
  }
  d->adjustSize();
  return d;
}
