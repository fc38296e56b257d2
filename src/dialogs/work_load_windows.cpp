// The front-ends of the dialogs of a work load (see work_load_windows.h).
#include "dialogs/work_load_windows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"

namespace {

// The OK button of a dialog whose button reads otherwise ("GO(&G)").
QDialogButtonBox* buttons_with_ok_text(DialogWindow* w, const char* en, const char* ja) {
  // The button is looked up by its object name, "ok"; if no child has that name, the box keeps its
  // standard text.
  QDialogButtonBox* box = w->ok_cancel_buttons();
  if (auto* ok = box->findChild<QPushButton*>(QStringLiteral("ok"))) ok->setText(QString::fromUtf8(dlg_text(en, ja)));
  return box;
}

// Both buttons carry the same id and differ only in their value, which makes them one choice in
// the model. The row has no parent until the caller sets it on a group box.
QHBoxLayout* coordinate_row(DialogWindow* w, int32_t id) {
  auto* row = new QHBoxLayout;
  row->addWidget(w->radio_button(id, 0, "Machine Coordinate", "機械座標系"));
  row->addWidget(w->radio_button(id, 1, "Workpiece Coordinate", "ワーク座標系"));
  return row;
}

}  // namespace

DialogWindow* dlg_build_work_read_settings_window(WorkReadSettingsDialog& d, QWidget* owner) {
  // The window works on d.model by reference, so d must already be set up and must outlive the
  // window.
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QGroupBox* coordinates = w->group_box("Select Coordinate", "座標系の選択");
  coordinates->setLayout(coordinate_row(w, READSET_ID_COORDINATES));
  top->addWidget(coordinates);
  // The choice rests on d.form, which the setup function stored; the ids used below are bound only
  // for the STL form, so the two tests must agree.
  if (d.form == WORK_READ_SETTINGS_STL) {
    QGroupBox* change = w->group_box("Change Coordinate", "座標変換の指定");
    auto* grid = new QGridLayout(change);
    // The captions open a bracket that a label at the end of the row closes, so a row reads:
    // X-Scale ( Rate: field, Center: field ).
    static const char* const scale_en[3] = {"X-Scale      ( Rate: ", "Y-Scale      ( Rate: ", "Z-Scale      ( Rate: "};
    static const char* const scale_ja[3] = {"X軸スケール　（ 倍率：", "Y軸スケール　（ 倍率：", "Z軸スケール　（ 倍率："};
    static const char* const mirror_en[3] = {"X-Mirror  ( Center: ", "Y-Mirror  ( Center: ", "Z-Mirror  ( Center: "};
    static const char* const mirror_ja[3] = {"X軸ミラー ( 中心：", "Y軸ミラー ( 中心：", "Z軸ミラー ( 中心："};
    for (int32_t k = 0; k < 3; ++k) {
      grid->addWidget(w->check_box(READSET_ID_SCALE_X + k, scale_en[k], scale_ja[k]), k, 0);
      grid->addWidget(w->number_field(READSET_ID_RATE_X + k), k, 1);
      grid->addWidget(w->label("Center:", "中心："), k, 2);
      grid->addWidget(w->number_field(READSET_ID_CENTRE_X + k), k, 3);
      grid->addWidget(w->label(")", "）"), k, 4);
    }
    // Mirror rows follow the scale rows in the same grid, at rows 3 to 5. They have one field
    // each, so the closing bracket sits in column 2.
    for (int32_t k = 0; k < 3; ++k) {
      grid->addWidget(w->check_box(READSET_ID_MIRROR_X + k, mirror_en[k], mirror_ja[k]), 3 + k, 0);
      grid->addWidget(w->number_field(READSET_ID_PLANE_X + k), 3 + k, 1);
      grid->addWidget(w->label(")", "）"), 3 + k, 2);
    }
    top->addWidget(change);
    QGroupBox* logic = w->group_box("Calculation Logic", "格子点計算ロジック");
    auto* lg = new QGridLayout(logic);
    lg->addWidget(w->radio_button(READSET_ID_LOGIC, 0, "Standard", "標準モード"), 0, 0, 1, 2);
    auto* note = w->label(
        "Note : When STL isn't closed as solid, When there is a gap in STL, When STL can't normally be taken in. "
        "Then choose a direction below; whatever cannot be seen from that direction is filled in.",
        "※STLがソリッドとして閉じていない場合、隙間がある場合、正常に取り込めない場合は下から選んでください。"
        "ただし指定方向から見えない部分は埋まります。");
    // Without wrapping, the long note would stretch the dialog to the width of one line.
    note->setWordWrap(true);
    lg->addWidget(note, 1, 0, 1, 2);
    struct Logic {
      int32_t value;
      const char *en, *ja;
    };
    // The number gives the axis and its sign the direction, as the setting stores it; 0 is taken
    // by the Standard button above.
    static const Logic logics[6] = {{1, "+X Direction", "+X方向基準"}, {-1, "-X Direction", "-X方向基準"},
                                    {2, "+Y Direction", "+Y方向基準"}, {-2, "-Y Direction", "-Y方向基準"},
                                    {3, "+Z Direction", "+Z方向基準"}, {-3, "-Z Direction", "-Z方向基準"}};
    // Two buttons a row, plus on the left and minus on the right, below the Standard button and
    // the note. For i = 3, -Y lands in row 3, column 1.
    for (int32_t i = 0; i < 6; ++i)
      lg->addWidget(w->radio_button(READSET_ID_LOGIC, logics[i].value, logics[i].en, logics[i].ja), 2 + i / 2, i % 2);
    top->addWidget(logic);
  }
  top->addWidget(w->ok_cancel_buttons());
  return w;
}

DialogWindow* dlg_build_load_reverse_window(LoadReverseDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QGroupBox* direction = w->group_box("Direction", "方向");
  auto* row = new QHBoxLayout(direction);
  // The values are 1 and 2, with none for 0; the model's rule turns any other stored direction
  // into 1, so one of the buttons matches.
  row->addWidget(w->radio_button(REVERSE_ID_DIRECTION, 1, "X(&X)", "Ｘ方向(&X)"));
  row->addWidget(w->radio_button(REVERSE_ID_DIRECTION, 2, "Y(&Y)", "Ｙ方向(&Y)"));
  top->addWidget(direction);
  top->addWidget(w->check_box(REVERSE_ID_KEEP_PAINT, "Keep paint", "ペンキ部を残す"));
  top->addWidget(w->check_box(REVERSE_ID_KEEP_PEN, "Keep pen color", "ペン番号色を残す"));
  top->addWidget(w->check_box(REVERSE_ID_KEEP_CUT_DIRECTION, "Keep cut-direction", "切削方向色を残す"));
  // The three check boxes above are added for every file kind; greying them for an STL file is
  // left to the model's rule.
  top->addWidget(buttons_with_ok_text(w, "GO(&G)", "実行(&G)"));
  return w;
}

DialogWindow* dlg_build_load_rotation_window(LoadRotationDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  QGroupBox* axis = w->group_box("Axis(&A)", "軸指定(&A)");
  auto* row = new QHBoxLayout(axis);
  row->addWidget(w->radio_button(LOADROT_ID_AXIS, 0, "X", "Ｘ軸"));
  row->addWidget(w->radio_button(LOADROT_ID_AXIS, 1, "Y", "Ｙ軸"));
  // Built in both cases, then either placed in the row or hidden. When it is hidden, the model's
  // rule has moved a stored Z to X, so the choice does not rest on a button the user cannot see.
  QRadioButton* z = w->radio_button(LOADROT_ID_AXIS, 2, "Z", "Z軸");
  // A height map or a dexel file cannot be turned about Z on load: the button is removed.
  if (d.z_offered != 0) row->addWidget(z);
  else z->hide();
  top->addWidget(axis);
  QGroupBox* centre = w->group_box("Center", "軸中心");
  auto* grid = new QGridLayout(centre);
  static const char* const en[3] = {"X :", "Y :", "Z :"};
  // Only the Japanese captions carry mnemonics here; the English ones have none, so the buddy set
  // below gives them no shortcut.
  static const char* const ja[3] = {"Ｘ値(&X)：", "Ｙ値(&Y)：", "Ｚ値(&Z)："};
  for (int32_t k = 0; k < 3; ++k) {
    QLabel* label = w->label(en[k], ja[k]);
    QLineEdit* field = w->number_field(LOADROT_ID_CENTRE_X + k);
    label->setBuddy(field);  // a mnemonic of the label takes the keyboard to its field
    grid->addWidget(label, k, 0);
    grid->addWidget(field, k, 1);
  }
  top->addWidget(centre);
  auto* angle = new QHBoxLayout;
  QLabel* angle_label = w->label("Angle(&D):", "振り角(&D)：");
  QLineEdit* angle_field = w->number_field(LOADROT_ID_ANGLE);
  // Both captions mark D as the mnemonic, so the shortcut to the angle field works in either
  // language.
  angle_label->setBuddy(angle_field);
  angle->addWidget(angle_label);
  angle->addWidget(angle_field);
  angle->addWidget(w->label("degrees", "度"));
  top->addLayout(angle);
  top->addWidget(buttons_with_ok_text(w, "GO(&O)", "実行(&G)"));
  return w;
}

int32_t dlg_run_work_read_settings_window(int32_t form, QWidget* owner) {
  // Declared before the window so that it is destroyed after it; the window refers to the model
  // inside. Setup has to come before the build, which reads the form and the bound controls.
  WorkReadSettingsDialog d;
  dlg_setup_work_read_settings(d, form);
  // The pointer deletes the window on return even when it has an owner; a Qt child takes itself
  // off its parent when destroyed, so it is not deleted twice.
  std::unique_ptr<DialogWindow> w(dlg_build_work_read_settings_window(d, owner));
  return w->run();
}

int32_t dlg_run_load_reverse_window(QWidget* owner) {
  LoadReverseDialog d;
  // Reads work_file_kind to decide whether the keep choices are greyed, so the kind of the file
  // being loaded must be set before this call.
  dlg_setup_load_reverse(d);
  std::unique_ptr<DialogWindow> w(dlg_build_load_reverse_window(d, owner));
  return w->run();
}

int32_t dlg_run_load_rotation_window(QWidget* owner) {
  LoadRotationDialog d;
  // Whether Z is offered is settled here from work_file_kind and stays fixed while the dialog is
  // open; the build below reads it from d.
  dlg_setup_load_rotation(d);
  std::unique_ptr<DialogWindow> w(dlg_build_load_rotation_window(d, owner));
  return w->run();
}
