// The front-ends of the offset dialogs (see offset_dialog_windows.h).
#include "dialogs/offset_dialog_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"

namespace {

QString qtext(const char* en, const char* ja) { return QString::fromUtf8(dlg_text(en, ja)); }

QTabBar* page_tabs(QWidget* parent) {
  auto* tabs = new QTabBar(parent);
  tabs->setObjectName(QStringLiteral("pages"));
  tabs->setUsesScrollButtons(true);
  tabs->setExpanding(false);
  tabs->setDrawBase(true);
  return tabs;
}

// Which of the X, Y and Z keys are held down while the window is open (for "Set").
class HeldKeys : public QObject {
 public:
  explicit HeldKeys(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
  }
  int32_t held() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      int32_t bit = 0;
      switch (key->key()) {
        case Qt::Key_X: bit = WORKCOORD_HELD_X; break;
        case Qt::Key_Y: bit = WORKCOORD_HELD_Y; break;
        case Qt::Key_Z: bit = WORKCOORD_HELD_Z; break;
        default: break;
      }
      if (bit != 0 && !key->isAutoRepeat()) {
        if (type == QEvent::KeyPress) held_ |= bit;
        else held_ &= ~bit;
      }
    } else if (type == QEvent::ApplicationDeactivate) {
      held_ = 0;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int32_t held_ = 0;
};

}  // namespace

DialogWindow* dlg_build_tool_offset_window(ToolOffsetDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QTabBar* tabs = page_tabs(w);
  for (int32_t p = 0; p < TOOL_OFFSET_PAGE_COUNT; ++p) tabs->addTab(QString::fromStdString(dlg_tool_offset_tab_label(p)));
  top->addWidget(tabs);
  auto* grid = new QGridLayout;
  constexpr int32_t half = TOOL_OFFSET_PAGE_ROWS / 2;
  for (int32_t column = 0; column < 2; ++column) {
    grid->addWidget(w->label("Offset", "補正値"), 0, column * 3 + 1);
    grid->addWidget(w->label("Wear", "磨耗値"), 0, column * 3 + 2);
  }
  QLabel* labels[TOOL_OFFSET_PAGE_ROWS];
  for (int32_t r = 0; r < TOOL_OFFSET_PAGE_ROWS; ++r) {
    const int32_t column = r / half, row = r % half + 1;
    labels[r] = new QLabel(w);
    labels[r]->setObjectName(QStringLiteral("row_label_%1").arg(r));
    labels[r]->setMinimumWidth(labels[r]->fontMetrics().horizontalAdvance(QStringLiteral("H999 ")));
    grid->addWidget(labels[r], row, column * 3);
    grid->addWidget(w->number_field(TOOL_OFFSET_ID_OFFSET_FIRST + r), row, column * 3 + 1);
    grid->addWidget(w->number_field(TOOL_OFFSET_ID_WEAR_FIRST + r), row, column * 3 + 2);
  }
  top->addLayout(grid);
  top->addWidget(w->check_box(TOOL_OFFSET_ID_MODIFY_CTL, "Modify CTL-File", "コントローラー定義ファイルに反映"));
  top->addWidget(w->ok_cancel_buttons());

  // The code labels follow the shown page.
  ToolOffsetDialog* model = &d;
  auto show_labels = [model, labels = std::vector<QLabel*>(labels, labels + TOOL_OFFSET_PAGE_ROWS)] {
    for (int32_t r = 0; r < TOOL_OFFSET_PAGE_ROWS; ++r) {
      labels[static_cast<size_t>(r)]->setText(QString::fromStdString(model->row_labels[r]));
      labels[static_cast<size_t>(r)]->setEnabled(model->row_enabled[r] != 0);
    }
  };
  auto rules = d.model.rules;
  d.model.rules = [rules, show_labels](DialogModel& m, int32_t id) {
    if (rules) rules(m, id);
    if (id == 0) show_labels();
  };
  // A refused page change (a typed number too large) puts the tab back on the shown page.
  QObject::connect(tabs, &QTabBar::currentChanged, w, [w, tabs, model, show_labels](int index) {
    if (dlg_tool_offset_select_page(*model, index) != 1) {
      const QSignalBlocker quiet(tabs);
      tabs->setCurrentIndex(model->page);
    }
    show_labels();
    w->refresh();
  });
  w->after_reopen = [w, model, tabs, show_labels] {
    dlg_tool_offset_select_page(*model, tabs->currentIndex());
    show_labels();
    w->refresh();
  };
  return w;
}

DialogWindow* dlg_build_work_coordinates_window(WorkCoordinatesDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QTabBar* tabs = page_tabs(w);
  for (int32_t p = 0; p < WORK_COORDINATES_PAGE_COUNT; ++p)
    tabs->addTab(QString::fromStdString(dlg_work_coordinates_tab_label(p)));
  top->addWidget(tabs);
  auto* grid = new QGridLayout;
  constexpr int32_t set_column = 1 + WORK_COORDINATES_AXES;
  grid->addWidget(w->label("State", "現在"), 0, 0);
  grid->addWidget(w->label("Workpiece Coordinate", "ワーク座標値"), 0, 1, 1, WORK_COORDINATES_AXES, Qt::AlignHCenter);
  grid->addWidget(w->label("Stylus", "計測値"), 0, set_column);
  QLabel* headings[WORK_COORDINATES_AXES];
  for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) {
    headings[a] = new QLabel(w);
    headings[a]->setObjectName(QStringLiteral("axis_heading_%1").arg(a));
    headings[a]->setAlignment(Qt::AlignHCenter);
    grid->addWidget(headings[a], 1, 1 + a);
  }
  auto* origin = new QVBoxLayout;
  origin->setSpacing(0);
  origin->addWidget(w->label("Workpiece Origin:", "ワーク原点:"));
  origin->addWidget(w->label("(EXOFS)", "(EXOFS)"));
  grid->addLayout(origin, 2, 0);
  for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a) grid->addWidget(w->number_field(WORKCOORD_ID_EXTERNAL_FIRST + a), 2, 1 + a);
  QRadioButton* buttons[WORK_COORDINATES_PAGE_ROWS];
  QPushButton* set_buttons[WORK_COORDINATES_PAGE_ROWS];
  for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) {
    buttons[r] = w->radio_button(WORKCOORD_ID_ACTIVE, r + 1, "", "");
    grid->addWidget(buttons[r], 3 + r, 0);
    for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a)
      grid->addWidget(w->number_field(dlg_work_coordinates_field(r, a)), 3 + r, 1 + a);
    set_buttons[r] = new QPushButton(qtext("Set", "セット"), w);
    set_buttons[r]->setObjectName(QStringLiteral("set_%1").arg(r));
    set_buttons[r]->setAutoDefault(false);
    grid->addWidget(set_buttons[r], 3 + r, set_column);
  }
  top->addLayout(grid);
  top->addWidget(w->check_box(WORKCOORD_ID_MODIFY_CTL, "Modify CTL-File", "コントローラー定義ファイルに反映"));
  top->addWidget(w->ok_cancel_buttons());

  // The names of the shown page's systems and the axis headings follow the model.
  WorkCoordinatesDialog* model = &d;
  auto show_names = [model, buttons = std::vector<QRadioButton*>(buttons, buttons + WORK_COORDINATES_PAGE_ROWS),
                     headings = std::vector<QLabel*>(headings, headings + WORK_COORDINATES_AXES)] {
    for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r)
      buttons[static_cast<size_t>(r)]->setText(QString::fromStdString(model->row_names[r]));
    for (int32_t a = 0; a < WORK_COORDINATES_AXES; ++a)
      headings[static_cast<size_t>(a)]->setText(QString::fromStdString(model->axis_headings[a]));
  };
  auto rules = d.model.rules;
  d.model.rules = [rules, show_names](DialogModel& m, int32_t id) {
    if (rules) rules(m, id);
    if (id == 0) show_names();
  };
  QObject::connect(tabs, &QTabBar::currentChanged, w, [w, tabs, model, show_names](int index) {
    if (dlg_work_coordinates_select_page(*model, index) != 1) {
      const QSignalBlocker quiet(tabs);
      tabs->setCurrentIndex(model->page);
    }
    show_names();
    w->refresh();
  });
  w->after_reopen = [w, model, tabs, show_names] {
    dlg_work_coordinates_select_page(*model, tabs->currentIndex());
    show_names();
    w->refresh();
  };
  auto* keys = new HeldKeys(w);
  for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) {
    QObject::connect(set_buttons[r], &QPushButton::clicked, w, [w, model, keys, r] {
      if (dlg_work_coordinates_set(*model, r, keys->held()) == 1) w->refresh();
    });
  }
  return w;
}

int32_t dlg_run_tool_offset_window(int32_t kind, QWidget* owner) {
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, kind);
  std::unique_ptr<DialogWindow> w(dlg_build_tool_offset_window(d, owner));
  return w->run();
}

int32_t dlg_run_work_coordinates_window(QWidget* owner) {
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  std::unique_ptr<DialogWindow> w(dlg_build_work_coordinates_window(d, owner));
  return w->run();
}
