// The front-ends of the view and settings dialogs (see view_settings_windows.h).
#include "dialogs/view_settings_windows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPoint>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"

namespace {

QString qtext(const char* en, const char* ja) { return QString::fromUtf8(dlg_text(en, ja)); }

int32_t scroll_action_of(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return DISPLAY_SCROLL_LINE_LEFT;
    case QAbstractSlider::SliderSingleStepAdd: return DISPLAY_SCROLL_LINE_RIGHT;
    case QAbstractSlider::SliderPageStepSub: return DISPLAY_SCROLL_PAGE_LEFT;
    case QAbstractSlider::SliderPageStepAdd: return DISPLAY_SCROLL_PAGE_RIGHT;
    default: return DISPLAY_SCROLL_OTHER;
  }
}

// The information box: closes at any mouse button inside it, or at Escape or Enter.
class ControlOriginBox : public QFrame {
 public:
  explicit ControlOriginBox(QWidget* owner)
      : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setObjectName(QStringLiteral("origin_popup_window"));
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { hide(); }
  void mouseReleaseEvent(QMouseEvent*) override { hide(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) hide();
  }
};

template <typename Dialog>
int32_t run_window(void (*setup)(Dialog&), DialogWindow* (*build)(Dialog&, QWidget*), QWidget* owner) {
  Dialog d;
  setup(d);
  std::unique_ptr<DialogWindow> w(build(d, owner));
  return w->run();
}

}  // namespace

DialogWindow* dlg_build_display_visibility_window(DisplayVisibilityDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  auto bars = std::make_shared<std::array<QScrollBar*, DISPLAY_GROUP_COUNT>>();
  DisplayVisibilityDialog* model = &d;
  for (int32_t g = 0; g < DISPLAY_GROUP_COUNT; ++g) {
    QGroupBox* box = w->group_box(display_group_texts[g].en, display_group_texts[g].ja);
    auto* grid = new QGridLayout(box);
    auto* radios = new QHBoxLayout;
    radios->addWidget(w->radio_button(DISPLAY_ID_MODE + g, 1, "ON", "ON"));
    radios->addWidget(w->radio_button(DISPLAY_ID_MODE + g, 0, "OFF", "OFF"));
    radios->addWidget(w->radio_button(DISPLAY_ID_MODE + g, 2, "Transparency", "半透明表示"));
    radios->addStretch(1);
    grid->addLayout(radios, 0, 0);
    auto* bar = new QScrollBar(Qt::Horizontal, box);
    bar->setObjectName(QStringLiteral("level_%1").arg(g));
    bar->setRange(0, DISPLAY_LEVEL_MAX);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setMinimumWidth(200);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, w, [model, bar, g](int action) {
      const int32_t a = scroll_action_of(action);
      if (a == DISPLAY_SCROLL_OTHER) return;
      dlg_display_scroll(*model, g, a, 0);
      // The bar finishes its action with this position.
      bar->setSliderPosition(dlg_display_level(*model, g));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, w, [model, bar, g] {
      dlg_display_scroll(*model, g, DISPLAY_SCROLL_THUMB_RELEASED, bar->sliderPosition());
    });
    grid->addWidget(bar, 1, 0);
    auto* scale = new QLabel(qtext("High   Level   Low", "高     透明度     低"), box);
    scale->setAlignment(Qt::AlignHCenter);
    grid->addWidget(scale, 2, 0);
    (*bars)[g] = bar;
    top->addWidget(box);
  }
  top->addWidget(w->ok_cancel_buttons());
  // The bars follow the model when it opens and after every edit.
  auto rules = d.model.rules;
  d.model.rules = [rules, model, bars](DialogModel& m, int32_t id) {
    if (rules) rules(m, id);
    for (int32_t g = 0; g < DISPLAY_GROUP_COUNT; ++g) {
      QScrollBar* bar = (*bars)[g];
      if (bar->isSliderDown()) continue;
      const QSignalBlocker quiet(bar);
      bar->setValue(dlg_display_level(*model, g));
    }
  };
  return w;
}

DialogWindow* dlg_build_expand_rate_window(ExpandRateDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* grid = new QGridLayout(w);
  QLabel* label = w->label("Expand Rate :", "拡大／縮小率  EXPAND RATE (&R)：");
  QLineEdit* field = w->number_field(EXPAND_RATE_ID);
  label->setBuddy(field);  // the label's mnemonic reaches the field
  grid->addWidget(label, 0, 0);
  grid->addWidget(field, 0, 1);
  grid->addWidget(w->ok_cancel_buttons(), 1, 0, 1, 2);
  return w;
}

DialogWindow* dlg_build_startup_state_window(StartupStateDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QGroupBox* window_box = w->group_box("Window", "起動時のウィンドウの状態");
  QGroupBox* colour_box = w->group_box("Save Color", "色設定の保存");
  auto* window_column = new QVBoxLayout(window_box);
  auto* colour_column = new QVBoxLayout(colour_box);
  for (int32_t i = 0; i < STARTUP_CHECK_COUNT; ++i) {
    QVBoxLayout* column = i < 3 ? window_column : colour_column;
    column->addWidget(w->check_box(STARTUP_ID_FIRST + i, startup_check_texts[i].en, startup_check_texts[i].ja));
  }
  auto* groups = new QHBoxLayout;
  groups->addWidget(window_box);
  groups->addWidget(colour_box);
  top->addLayout(groups);
  top->addWidget(w->ok_cancel_buttons());
  return w;
}

DialogWindow* dlg_build_optional_block_skip_window(OptionalBlockSkipDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* grid = new QGridLayout(w);
  for (int32_t n = 1; n <= BLOCK_SKIP_CHECK_COUNT; ++n) {
    const char* caption = dlg_block_skip_caption(n);
    grid->addWidget(w->check_box(BLOCK_SKIP_ID_FIRST + n - 1, caption, caption), (n - 1) / 3, (n - 1) % 3);
  }
  grid->addWidget(w->ok_cancel_buttons(), 3, 0, 1, 3);
  return w;
}

DialogWindow* dlg_build_tool_parameters_window(ToolParametersDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* grid = new QGridLayout(w);
  for (int32_t i = 0; i < PROCESS_TOOL_FIELD_COUNT; ++i) {
    QLabel* label = w->label(process_tool_field_texts[i].en, process_tool_field_texts[i].ja);
    QLineEdit* field = w->number_field(PROCESS_TOOL_ID_FIRST + i);
    label->setBuddy(field);
    grid->addWidget(label, i, 0);
    grid->addWidget(field, i, 1);
  }
  grid->addWidget(w->ok_cancel_buttons(), PROCESS_TOOL_FIELD_COUNT, 0, 1, 2);
  return w;
}

DialogWindow* dlg_build_window_follow_window(WindowFollowDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  const struct {
    int32_t id;
    const char* en;
    const char* ja;
  } groups[2] = {{WINDOW_FOLLOW_ID_RESIZE, "Move Other Panels on Resizing Window", "画面サイズ変更時の他パネルの移動"},
                 {WINDOW_FOLLOW_ID_MOVE, "Move Other Panels on Moving Window", "画面移動時の他パネルの移動"}};
  for (const auto& g : groups) {
    QGroupBox* box = w->group_box(g.en, g.ja);
    auto* row = new QHBoxLayout(box);
    row->addWidget(w->radio_button(g.id, 1, "Yes", "する"));
    row->addWidget(w->radio_button(g.id, 0, "No", "しない"));
    row->addStretch(1);
    top->addWidget(box);
  }
  top->addWidget(w->ok_cancel_buttons());
  return w;
}

int32_t dlg_run_display_visibility_window(QWidget* owner) {
  return run_window<DisplayVisibilityDialog>(dlg_setup_display_visibility, dlg_build_display_visibility_window, owner);
}
int32_t dlg_run_expand_rate_window(QWidget* owner) {
  return run_window<ExpandRateDialog>(dlg_setup_expand_rate, dlg_build_expand_rate_window, owner);
}
int32_t dlg_run_startup_state_window(QWidget* owner) {
  return run_window<StartupStateDialog>(dlg_setup_startup_state, dlg_build_startup_state_window, owner);
}
int32_t dlg_run_optional_block_skip_window(QWidget* owner) {
  return run_window<OptionalBlockSkipDialog>(dlg_setup_optional_block_skip, dlg_build_optional_block_skip_window, owner);
}
int32_t dlg_run_tool_parameters_window(QWidget* owner) {
  return run_window<ToolParametersDialog>(dlg_setup_tool_parameters, dlg_build_tool_parameters_window, owner);
}
int32_t dlg_run_window_follow_window(QWidget* owner) {
  return run_window<WindowFollowDialog>(dlg_setup_window_follow, dlg_build_window_follow_window, owner);
}

QWidget* dlg_open_control_origin_box(QWidget* owner, const QPoint& at, const AxisPosition& offset) {
  const ControlOriginTexts t = dlg_control_origin_texts(offset);
  auto* box = new ControlOriginBox(owner);
  auto* grid = new QGridLayout(box);
  auto add = [box, grid](const std::string& text, const char* name, int row, int column, int span) {
    auto* l = new QLabel(QString::fromStdString(text), box);
    l->setObjectName(QString::fromLatin1(name));
    grid->addWidget(l, row, column, 1, span);
    return l;
  };
  add(t.first_line, "origin_first_line", 0, 0, 2);
  add(t.second_line, "origin_second_line", 1, 0, 2);
  const char* names[3] = {"origin_value_x", "origin_value_y", "origin_value_z"};
  for (int a = 0; a < 3; ++a) {
    add(t.axis_labels[a], "", 2 + a, 0, 1);
    QLabel* value = add(t.values[a], names[a], 2 + a, 1, 1);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFont(QFont(QStringLiteral("Monospace")));
  }
  add(t.last_line, "origin_last_line", 5, 0, 2);
  box->move(at);
  box->show();
  return box;
}
