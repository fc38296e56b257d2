// The view command bar (see command_bar.h).
#include "dialogs/command_bar.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "dialogs/dialog_services.h"
#include "dialogs/dialog_window.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"

const CommandBarButton command_bar_buttons[COMMAND_BAR_BUTTON_COUNT] = {
    {'R', 1}, {'F', 1}, {'Z', 1}, {'W', 1}, {'S', 1}, {'1', 1}, {'2', 1}, {'3', 1}, {'4', 1}, {'5', 1}, {'6', 1},
    {'7', 1}, {'8', 1}, {'9', 1}, {'0', 1}, {'U', 1}, {'D', 1}, {'P', 1}, {'@', 1},
    // Restore and save of the work act as typed in the view.
    {'C', 0}, {'B', 0},
};

namespace {

// The bar's buttons before the separator (the restore and save buttons stand apart).
constexpr int32_t VIEW_BUTTON_COUNT = 19;
constexpr int32_t COLUMNS = 3;

QString caption(int32_t slot) {
  const char* text = dialog_services.command_bar_caption != nullptr ? dialog_services.command_bar_caption(slot) : nullptr;
  if (text != nullptr) return QString::fromUtf8(text);
  return slot >= 1 && slot <= COMMAND_BAR_BUTTON_COUNT ? QString(QChar(command_bar_buttons[slot - 1].key)) : QString();
}

class CommandBar : public QDialog {
 public:
  explicit CommandBar(QWidget* owner) : QDialog(owner) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter hands the keyboard back to the view; no key is sent.
        if (dialog_services.focus_view != nullptr) dialog_services.focus_view();
        return;
      case Qt::Key_Escape:
        return;  // the bar is closed only by its menu command
      default:
        QDialog::keyPressEvent(event);
    }
  }
};

}  // namespace

void dlg_command_bar_click(int32_t slot) {
  if (slot < 1 || slot > COMMAND_BAR_BUTTON_COUNT) return;
  const CommandBarButton& b = command_bar_buttons[slot - 1];
  const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  const int32_t shift = (held & Qt::ShiftModifier) ? 1 : 0;
  const int32_t ctrl = (held & Qt::ControlModifier) ? 1 : 0;
  key_from_command_bar = b.from_command_bar;
  view_key_down(b.key, shift, ctrl);
  key_from_command_bar = 0;
}

QWidget* dlg_create_command_bar(QWidget* owner) {
  CommandBar* bar = new CommandBar(owner);
  dlg_make_modeless(bar);
  bar->setObjectName(QStringLiteral("command_bar"));
  bar->setAttribute(Qt::WA_ShowWithoutActivating);
  bar->setWindowTitle(caption(0));
  QGridLayout* grid = new QGridLayout(bar);
  grid->setSpacing(1);
  grid->setContentsMargins(2, 2, 2, 2);
  for (int32_t slot = 1; slot <= COMMAND_BAR_BUTTON_COUNT; ++slot) {
    QPushButton* b = new QPushButton(caption(slot), bar);
    b->setObjectName(QStringLiteral("command_bar_button_%1").arg(slot));
    b->setAutoDefault(false);
    b->setDefault(false);
    QObject::connect(b, &QPushButton::clicked, bar, [slot] { dlg_command_bar_click(slot); });
    const int32_t i = slot - 1;
    if (i < VIEW_BUTTON_COUNT) {
      grid->addWidget(b, i / COLUMNS, i % COLUMNS);
    } else {
      // After a separator line, below the view buttons.
      const int32_t row = (VIEW_BUTTON_COUNT + COLUMNS - 1) / COLUMNS + 1;
      grid->addWidget(b, row, i - VIEW_BUTTON_COUNT);
    }
  }
  QFrame* separator = new QFrame(bar);
  separator->setObjectName(QStringLiteral("command_bar_separator"));
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  grid->addWidget(separator, (VIEW_BUTTON_COUNT + COLUMNS - 1) / COLUMNS, 0, 1, COLUMNS);
  bar->adjustSize();
  return bar;
}
