// The front-ends of the stock definition, pitch and control point dialogs (see
// work_definition_windows.h).
#include "dialogs/work_definition_windows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"
#include "platform/shell_values.h"

int32_t (*dlg_control_point_machine_mode)() = nullptr;
void (*dlg_pitch_changed)() = nullptr;

namespace {

QString qtext(const char* en, const char* ja) { return QString::fromUtf8(dlg_text(en, ja)); }

// A label and its number field; the label's mnemonic ("(&D)") takes the keyboard to the field.
void add_field(DialogWindow* w, QGridLayout* grid, int row, int32_t id, const char* en, const char* ja) {
  QLabel* label = w->label(en, ja);
  QWidget* field = w->number_field(id);
  label->setBuddy(field);
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
}

QPushButton* push_button(QWidget* parent, const char* name, const char* en, const char* ja) {
  auto* b = new QPushButton(qtext(en, ja), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

DialogWindow* dlg_build_pitch_window(PitchDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* grid = new QGridLayout(w);
  // The work pitch, then its automatic setting on one line: "( Maximum : n Under , Minimum Pitch : p".
  add_field(w, grid, 0, PITCH_ID_WORK, "Work Pitch(&D) :", "被切削材の精度   [PITCH(WORK)] (&D)：");
  grid->addWidget(w->check_box(PITCH_ID_WORK_AUTO, "Auto Setting(&W)", "精度の自動設定(&W)"), 1, 0);
  add_field(w, grid, 2, PITCH_ID_MAX_CELLS, "( Maximum(&N) :", "（　全格子点数(&N)：");
  grid->addWidget(w->label("Under ,", "以下　、"), 2, 2);
  QLabel* minimum = w->label("Minimum Pitch(&E) :", "最小精度[MINIMUM PITCH(WORK)] (&E)：");
  QWidget* minimum_field = w->number_field(PITCH_ID_MINIMUM);
  minimum->setBuddy(minimum_field);
  grid->addWidget(minimum, 2, 3);
  grid->addWidget(minimum_field, 2, 4);
  auto* work_tentative = new QLabel(w);
  work_tentative->setObjectName(QStringLiteral("tentative_work"));
  grid->addWidget(work_tentative, 2, 5);
  // The moving pitch, then its automatic setting.
  add_field(w, grid, 3, PITCH_ID_MOVE, "Moving Pitch(&T) :", "工具の移動ピッチ[PITCH(MOVE)] (&T)：");
  auto* move_tentative = new QLabel(w);
  move_tentative->setObjectName(QStringLiteral("tentative_move"));
  grid->addWidget(move_tentative, 3, 2);
  grid->addWidget(w->check_box(PITCH_ID_MOVE_AUTO, "Auto Setting(&M)", "移動ピッチの自動設定(&M)"), 4, 0);
  add_field(w, grid, 5, PITCH_ID_RATE, "( Rate per Work Pitch(&R) :", "（　被切削材精度との比率(&R)：");
  grid->addWidget(w->ok_cancel_buttons(), 6, 0, 1, 6);
  // The tentative labels follow the model after every edit.
  PitchDialog* model = &d;
  auto rules = d.model.rules;
  d.model.rules = [rules, model, work_tentative, move_tentative](DialogModel& m, int32_t id) {
    if (rules) rules(m, id);
    work_tentative->setText(model->work_tentative ? QString::fromUtf8("(仮)") : QString());
    move_tentative->setText(model->move_tentative ? QString::fromUtf8("(仮)") : QString());
  };
  return w;
}

DialogWindow* dlg_build_control_point_window(ControlPointDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* grid = new QGridLayout(w);
  for (int32_t i = 0; i < CONTROL_POINT_FIELD_COUNT; ++i) add_field(w, grid, i, CONTROL_POINT_ID_X + i, d.labels[i], d.labels[i]);
  grid->addWidget(w->radio_button(CONTROL_POINT_ID_MODE, 0, "Workpiece Coordinate", "ワーク座標系"), 5, 0);
  grid->addWidget(w->radio_button(CONTROL_POINT_ID_MODE, 1, "Machine Coordinate", "機械座標系"), 5, 1);
  grid->addWidget(w->ok_cancel_buttons(), 6, 0, 1, 2);
  return w;
}

DialogWindow* dlg_build_work_definition_window(WorkDefinitionDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  const bool origin = d.kind == WORK_DEFINITION_BY_ORIGIN;
  if (d.kind == WORK_DEFINITION_TWO_POINTS) {
    QGroupBox* g = w->group_box("MIN-MAX Point", "最大最小位置の座標値");
    auto* grid = new QGridLayout(g);
    static const char* const en[6] = {"XMIN :", "YMIN :", "ZMIN :", "XMAX :", "YMAX :", "ZMAX :"};
    static const char* const ja[6] = {"X座標値の最小値    :", "Y座標値の最小値    :", "Z座標値の最小値    :",
                                      "X座標値の最大値    :", "Y座標値の最大値    :", "Z座標値の最大値    :"};
    for (int32_t i = 0; i < 6; ++i) {
      grid->addWidget(w->label(en[i], ja[i]), i % 3, (i / 3) * 2);
      grid->addWidget(w->number_field(WORKDEF_ID_MIN_X + i), i % 3, (i / 3) * 2 + 1);
    }
    top->addWidget(g);
  } else if (origin) {
    struct Axis {
      const char *group_en, *group_ja, *side_en[3], *side_ja[3], *size_en, *size_ja, *lower_en, *lower_ja, *upper_en,
          *upper_ja;
    };
    static const Axis axes[3] = {
        {"X Position and Width", "X軸方向の位置と幅", {"Left", "Center", "Right"}, {"左端", "中心", "右端"}, "Width:",
         "幅：", "Left Margin:", "左端マージン：", "Right Margin:", "右端マージン："},
        {"Y Position and Width", "Y軸方向の位置と幅", {"Front", "Center", "Back"}, {"前端", "中心", "後端"}, "Width:",
         "幅：", "Front Margin:", "前端マージン：", "Back Margin:", "後端マージン："},
        {"Z Position and Height", "Z軸方向の位置と高さ", {"Bottom", "Center", "Top"}, {"底面", "中心", "上面"},
         "Height:", "高さ：", "Bottom Margin:", "底面マージン：", "Top Margin:", "上面マージン："}};
    for (int32_t k = 0; k < 3; ++k) {
      const Axis& a = axes[k];
      QGroupBox* g = w->group_box(a.group_en, a.group_ja);
      auto* grid = new QGridLayout(g);
      for (int32_t s = 0; s < 3; ++s) grid->addWidget(w->radio_button(WORKDEF_ID_SIDE_X + k, s - 1, a.side_en[s], a.side_ja[s]), 0, s);
      grid->addWidget(w->label(a.size_en, a.size_ja), 1, 0);
      grid->addWidget(w->number_field(WORKDEF_ID_SIZE_X + k), 1, 1);
      grid->addWidget(w->label(a.lower_en, a.lower_ja), 2, 0);
      grid->addWidget(w->number_field(WORKDEF_ID_LOWER_X + k), 2, 1);
      grid->addWidget(w->label(a.upper_en, a.upper_ja), 2, 2);
      grid->addWidget(w->number_field(WORKDEF_ID_UPPER_X + k), 2, 3);
      top->addWidget(g);
    }
  } else {
    QGroupBox* g = w->group_box("Base Point", "円柱の基点");
    auto* grid = new QGridLayout(g);
    static const char* const names[3] = {"X :", "Y :", "Z :"};
    for (int32_t k = 0; k < 3; ++k) {
      grid->addWidget(w->label(names[k], names[k]), 0, 2 * k);
      grid->addWidget(w->number_field(WORKDEF_ID_BASE_X + k), 0, 2 * k + 1);
    }
    top->addWidget(g);
    QGroupBox* dir = w->group_box("Direction", "円柱の方向");
    auto* row = new QHBoxLayout(dir);
    static const char* const axes[3] = {"X", "Y", "Z"};
    for (int32_t k = 0; k < 3; ++k) row->addWidget(w->radio_button(WORKDEF_ID_AXIS, k, axes[k], axes[k]));
    top->addWidget(dir);
    auto* sizes = new QGridLayout;
    add_field(w, sizes, 0, WORKDEF_ID_LENGTH, "Length :", "長さ :");
    add_field(w, sizes, 1, WORKDEF_ID_OUTER, "Outer Diameter :", "外径 :");
    add_field(w, sizes, 2, WORKDEF_ID_INNER, "Inner Diameter :", "内径 :");
    top->addLayout(sizes);
  }
  if (!origin) {
    auto* row = new QHBoxLayout;
    row->addWidget(w->radio_button(WORKDEF_ID_COORDINATES, 0, "Machine Coordinate", "機械座標系"));
    row->addWidget(w->radio_button(WORKDEF_ID_COORDINATES, 1, "Workpiece Coordinate", "ワーク座標系"));
    top->addLayout(row);
  }
  // The pitch and its "Detail" button.
  auto* pitch_row = new QHBoxLayout;
  const bool short_label = origin;
  pitch_row->addWidget(w->label(short_label ? "Pitch :" : "Work Pitch :",
                                d.kind == WORK_DEFINITION_CYLINDER ? "被切削材の精度：" : "被切削材の精度 :"));
  pitch_row->addWidget(w->number_field(WORKDEF_ID_PITCH));
  QPushButton* detail = push_button(w, "detail", "Detail", "詳細設定");
  pitch_row->addWidget(detail);
  top->addLayout(pitch_row);
  // The control point of the new work.
  QGroupBox* cp = w->group_box("Initial Control Point(Saved)", "初期制御点座標値（保存）");
  auto* cp_grid = new QGridLayout(cp);
  const bool old_spec = d.kind != WORK_DEFINITION_BY_ORIGIN;
  cp_grid->addWidget(w->radio_button(WORKDEF_ID_CONTROL_POINT_MODE, 0, old_spec ? "XY-min,Z-max(old spec)" : "XY-min,Z-max",
                                     d.kind == WORK_DEFINITION_CYLINDER ? "XY最小Ｚ最大位置（旧仕様）" : "XY最小Ｚ最大位置"),
                     0, 0);
  cp_grid->addWidget(w->radio_button(WORKDEF_ID_CONTROL_POINT_MODE, 1, "Current Position", "現在の位置"), 1, 0);
  cp_grid->addWidget(w->radio_button(WORKDEF_ID_CONTROL_POINT_MODE, 2, "Specify", "指定位置"), 2, 0);
  auto* point_text = new QLabel(QString::fromStdString(d.specified_text), w);
  point_text->setObjectName(QStringLiteral("specified_point"));
  cp_grid->addWidget(point_text, 2, 1);
  QPushButton* control_point = push_button(w, "control_point", "Control Point", "座標値設定と保存");
  cp_grid->addWidget(control_point, 3, 0);
  top->addWidget(cp);
  top->addWidget(w->ok_cancel_buttons());

  WorkDefinitionDialog* model = &d;
  QObject::connect(detail, &QPushButton::clicked, w, [w, model] {
    dlg_work_definition_detail(*model, [w](DialogModel&) { return dlg_run_pitch_window(w); });
    if (dlg_pitch_changed != nullptr) dlg_pitch_changed();
    w->refresh();
  });
  QObject::connect(control_point, &QPushButton::clicked, w, [w, model, point_text] {
    dlg_work_definition_control_point(*model, [w] {
      const int32_t machine = dlg_control_point_machine_mode != nullptr ? dlg_control_point_machine_mode() : 0;
      return dlg_run_control_point_window(w, machine);
    });
    point_text->setText(QString::fromStdString(model->specified_text));
  });
  return w;
}

int32_t dlg_run_pitch_window(QWidget* owner) {
  PitchDialog d;
  dlg_setup_pitch_dialog(d);
  std::unique_ptr<DialogWindow> w(dlg_build_pitch_window(d, owner));
  return w->run();
}

int32_t dlg_run_control_point_window(QWidget* owner, int32_t machine_coordinates) {
  ControlPointDialog d;
  dlg_setup_control_point(d, machine_coordinates);
  std::unique_ptr<DialogWindow> w(dlg_build_control_point_window(d, owner));
  return w->run();
}

int32_t dlg_run_work_definition_window(int32_t kind, QWidget* owner) {
  WorkDefinitionDialog d;
  dlg_setup_work_definition(d, kind);
  std::unique_ptr<DialogWindow> w(dlg_build_work_definition_window(d, owner));
  return w->run();
}
