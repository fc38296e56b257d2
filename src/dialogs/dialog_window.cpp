// The QDialog front-end of a dialog model (see dialog_window.h).
#include "dialogs/dialog_window.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "dialogs/dialog_numbers.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_model.h"

namespace {

QString text_of(const char* en, const char* ja) { return QString::fromUtf8(dlg_text(en, ja)); }

enum BoundKind { BOUND_FIELD = 0, BOUND_RADIO = 1, BOUND_CHECK = 2 };

// The dialogs whose run() waits, the last opened last.
std::vector<DialogWindow*> running_dialogs;

}  // namespace

DialogWindow::DialogWindow(DialogModel& model, QWidget* owner) : QDialog(owner), model_(model) {
  setModal(true);
}

QLineEdit* DialogWindow::number_field(int32_t id) {
  auto* field = new QLineEdit(this);
  field->setObjectName(QStringLiteral("field_%1").arg(id));
  field->setMaxLength(DIALOG_FIELD_MAX_CHARS);
  connect(field, &QLineEdit::textEdited, this, [this, id](const QString& text) {
    dlg_set_text(model_, id, text.toStdString());
    refresh();
  });
  connect(field, &QLineEdit::editingFinished, this, [this, id] {
    dlg_leave_field(model_, id);
    refresh();
  });
  bound_.push_back({field, id, 0, BOUND_FIELD});
  return field;
}

QRadioButton* DialogWindow::radio_button(int32_t id, int32_t value, const char* en, const char* ja) {
  auto* button = new QRadioButton(text_of(en, ja), this);
  button->setObjectName(QStringLiteral("choice_%1_%2").arg(id).arg(value));
  // Every button of a group stands alone: the model checks the group's states.
  button->setAutoExclusive(false);
  connect(button, &QRadioButton::clicked, this, [this, id, value] {
    dlg_set_choice(model_, id, value);
    refresh();
  });
  bound_.push_back({button, id, value, BOUND_RADIO});
  return button;
}

QCheckBox* DialogWindow::check_box(int32_t id, const char* en, const char* ja) {
  auto* box = new QCheckBox(text_of(en, ja), this);
  box->setObjectName(QStringLiteral("check_%1").arg(id));
  connect(box, &QCheckBox::clicked, this, [this, id] {
    dlg_toggle(model_, id);
    refresh();
  });
  bound_.push_back({box, id, 0, BOUND_CHECK});
  return box;
}

QLabel* DialogWindow::label(const char* en, const char* ja) { return new QLabel(text_of(en, ja), this); }

QGroupBox* DialogWindow::group_box(const char* en, const char* ja) { return new QGroupBox(text_of(en, ja), this); }

QDialogButtonBox* DialogWindow::ok_cancel_buttons() {
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("&CANCEL"), QDialogButtonBox::RejectRole);
  ok->setObjectName(QStringLiteral("ok"));
  cancel->setObjectName(QStringLiteral("cancel"));
  ok->setDefault(true);
  connect(box, &QDialogButtonBox::accepted, this, &DialogWindow::accept);
  connect(box, &QDialogButtonBox::rejected, this, &DialogWindow::reject);
  return box;
}

void DialogWindow::refresh() {
  for (const Bound& b : bound_) {
    const DialogValue* v = dlg_value(model_, b.id);
    if (v == nullptr) continue;
    b.widget->setEnabled(v->enabled != 0);
    switch (b.kind) {
      case BOUND_FIELD: {
        auto* field = static_cast<QLineEdit*>(b.widget);
        const QString text = QString::fromStdString(v->text);
        if (field->text() != text) field->setText(text);
        break;
      }
      case BOUND_RADIO: static_cast<QRadioButton*>(b.widget)->setChecked(dlg_choice(model_, b.id) == b.value); break;
      default: static_cast<QCheckBox*>(b.widget)->setChecked(v->copy != 0.0); break;
    }
  }
  if (after_refresh) after_refresh();
}

int32_t DialogWindow::run() {
  dlg_open(model_);
  if (model_.title_en != nullptr || model_.title_ja != nullptr) setWindowTitle(text_of(model_.title_en, model_.title_ja));
  dlg_set_topmost(this, model_.topmost);
  refresh();
  dlg_fit_title(this);
  running_dialogs.push_back(this);
  const int32_t accepted = exec() == QDialog::Accepted ? 1 : 0;
  running_dialogs.erase(std::remove(running_dialogs.begin(), running_dialogs.end(), this), running_dialogs.end());
  return accepted;
}

void DialogWindow::reopen() {
  dlg_open(model_);
  refresh();
  if (after_reopen) after_reopen();
}

int32_t dlg_reopen_open_dialogs(int32_t what) {
  int32_t count = 0;
  const std::vector<DialogWindow*> open = running_dialogs;  // a reopen may not open or close one
  for (DialogWindow* w : open) {
    if ((w->model().shows & what) == 0) continue;
    w->reopen();
    ++count;
  }
  return count;
}

void DialogWindow::accept() {
  if (dlg_ok(model_) == 1) {
    QDialog::accept();
    return;
  }
  refresh();
}

void DialogWindow::reject() {
  dlg_cancel(model_);
  QDialog::reject();
}

void dlg_make_modeless(QDialog* dialog) {
  if (dialog == nullptr) return;
  dialog->setModal(false);
  dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
}

int dlg_title_width(const QString& title, const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  const QFontMetrics plain(font), strong(bold);
  // The title in a bold face with a tenth to spare, the window menu's icon and three buttons beside
  // it, each about a line high and a little apart.
  return strong.horizontalAdvance(title) * 11 / 10 + 6 * plain.height() + 16;
}

void dlg_fit_title(QWidget* window) {
  if (window == nullptr) return;
  window->ensurePolished();
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  const int need = dlg_title_width(window->windowTitle(), window->font());
  if (window->width() < need) window->resize(std::min(need, window->maximumWidth()), window->height());
}

void dlg_set_topmost(QWidget* window, int32_t topmost) {
  if (window != nullptr) window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost != 0);
}
