// The front-ends of the work command dialogs (see work_operation_windows.h).
#include "dialogs/work_operation_windows.h"

#include <QCheckBox>
#include <QColor>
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
#include <string>

#include "definitions/colour_sets.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"
#include "dialogs/pen_removal_dialog.h"
#include "dialogs/work_operation_dialogs.h"

namespace {

// Builds the Qt windows of the work commands over a dialog model and runs them modally. A run
// function fills a model on its own stack, has the matching builder lay out the controls, and
// returns the result of the window's run(). The controls come from factory methods of the window
// that take value ids, so the ids and choice numbers used here must match those the setup function
// bound. The model has to be set up before the window is built and must outlive it, since the
// click handlers of the pen swatches keep a pointer to it.
QString qtext(const char* en, const char* ja) { return QString::fromUtf8(dlg_text(en, ja)); }

// The OK button of dialogs whose button reads otherwise ("GO(&G)").
QDialogButtonBox* buttons_with_ok(DialogWindow* w, const char* en, const char* ja) {
  // The button is looked up by its object name among the box's descendants; if none is called
  // "ok", the box is returned with its texts unchanged.
  QDialogButtonBox* box = w->ok_cancel_buttons();
  if (auto* ok = box->findChild<QPushButton*>(QStringLiteral("ok"))) ok->setText(qtext(en, ja));
  return box;
}

// The three buttons share one id and differ in the number they stand for. That number, not the
// place in the column, tells the choices apart, so a button may be moved but not renumbered.
void build_delete_ignore(DialogWindow* w, QVBoxLayout* top) {
  top->addWidget(w->radio_button(WORKOP_ID_IGNORE, 2, "Delete", "削除する"));
  top->addWidget(w->radio_button(WORKOP_ID_IGNORE, 1, "Ignore", "無効化"));
  top->addWidget(w->radio_button(WORKOP_ID_IGNORE, 0, "Available", "有効化"));
  top->addWidget(w->label("Note: Ignore = None Cut", "※無効化すると、工具が通過しても加工されません。"));
  top->addWidget(w->ok_cancel_buttons());
}

// Layouts created without a parent, such as margin and width, pass into the window's ownership
// when they are added to top. Those constructed on a group box are installed in that box, which is
// then added to top as a widget.
void build_difference(DialogWindow* w, QVBoxLayout* top) {
  QGroupBox* area = w->group_box("Area", "塗る場所");
  auto* area_row = new QHBoxLayout(area);
  area_row->addWidget(w->radio_button(WORKOP_ID_AREA, 1, "Plus", "プラス側"));
  // The side is held as a sign, 1 or -1, not as a 0/1 choice.
  area_row->addWidget(w->radio_button(WORKOP_ID_AREA, -1, "Minus", "マイナス側"));
  top->addWidget(area);
  auto* margin = new QHBoxLayout;
  margin->addWidget(w->label("Difference Margin", "指定値を越える差分を対象"));
  margin->addWidget(w->number_field(WORKOP_ID_MARGIN));
  top->addLayout(margin);
  QGroupBox* colour = w->group_box("Color", "色");
  auto* colour_row = new QHBoxLayout(colour);
  colour_row->addWidget(w->radio_button(WORKOP_ID_COLOUR, 0, "Paint", "ペンキ"));
  colour_row->addWidget(w->radio_button(WORKOP_ID_COLOUR, 1, "Pen", "ペン"));
  // The number field stands between two label pieces, so the row reads like "Pen : No( 3 )".
  colour_row->addWidget(w->label(" : No(", " : No("));
  colour_row->addWidget(w->number_field(WORKOP_ID_PEN));
  colour_row->addWidget(w->label(")", ")"));
  top->addWidget(colour);
  top->addWidget(w->check_box(WORKOP_ID_KEEP_COLOURS, "Keep Original Color", "元の同色部分は維持"));
  auto* width = new QHBoxLayout;
  width->addWidget(w->label("Width : ", "強調範囲:"));
  width->addWidget(w->number_field(WORKOP_ID_WIDTH));
  top->addLayout(width);
  top->addWidget(w->ok_cancel_buttons());
}

void build_move(DialogWindow* w, QVBoxLayout* top) {
  auto* pair = new QHBoxLayout;
  pair->addWidget(w->radio_button(WORKOP_ID_MOVE_COORDINATES, 0, "Machine Coordinate", "機械座標系"));
  pair->addWidget(w->radio_button(WORKOP_ID_MOVE_COORDINATES, 1, "Workpiece Coordinate", "ワーク座標系"));
  top->addLayout(pair);
  auto* grid = new QGridLayout;
  static const char* const en[3] = {"X-Move", "Y-Move", "Z-Move"};
  static const char* const ja[3] = {"Ｘ軸移動量", "Ｙ軸移動量", "Ｚ軸移動量"};
  for (int32_t k = 0; k < 3; ++k) {
    grid->addWidget(w->label(en[k], ja[k]), k, 0);
    // The ids of the three fields must be consecutive in the order X, Y, Z: k = 2 addresses
    // WORKOP_ID_MOVE_X + 2 for the Z move.
    grid->addWidget(w->number_field(WORKOP_ID_MOVE_X + k), k, 1);
  }
  top->addLayout(grid);
  top->addWidget(w->ok_cancel_buttons());
}

void build_offset(DialogWindow* w, QVBoxLayout* top) {
  QGroupBox* dir = w->group_box("Offset Direction", "オフセットの方向");
  auto* row = new QHBoxLayout(dir);
  // The directions count from 1, so a value of 0 matches none of these buttons.
  row->addWidget(w->radio_button(WORKOP_ID_OFFSET_DIRECTION, 1, "Normal(&N)", "法線方向(&N)"));
  row->addWidget(w->radio_button(WORKOP_ID_OFFSET_DIRECTION, 2, "Z(&Z)", "Z軸方向(&Z)"));
  row->addWidget(w->radio_button(WORKOP_ID_OFFSET_DIRECTION, 3, "Horizon(&H)", "水平方向(&H)"));
  top->addWidget(dir);
  auto* value = new QHBoxLayout;
  value->addWidget(w->label("Offset Value:", "オフセット値 :"));
  value->addWidget(w->number_field(WORKOP_ID_OFFSET_DISTANCE));
  top->addLayout(value);
  top->addWidget(w->label("(*the method is still being tuned)", "（※ロジック調整中）"));
  top->addWidget(buttons_with_ok(w, "GO(&G)", "実行(&G)"));
}

void build_rotate(DialogWindow* w, QVBoxLayout* top) {
  auto* pair = new QHBoxLayout;
  // The workpiece button comes first here, unlike in the move dialog, but the numbers keep their
  // meaning: 0 machine, 1 workpiece.
  pair->addWidget(w->radio_button(WORKOP_ID_ROTATION_COORDINATES, 1, "Workpiece Coordinate", "ワーク座標系"));
  pair->addWidget(w->radio_button(WORKOP_ID_ROTATION_COORDINATES, 0, "Machine Coordinate", "機械座標系"));
  top->addLayout(pair);
  QGroupBox* axis = w->group_box("Axis(&A)", "軸指定(&A)");
  auto* row = new QHBoxLayout(axis);
  row->addWidget(w->radio_button(WORKOP_ID_ROTATION_AXIS, 0, "X", "X軸"));
  row->addWidget(w->radio_button(WORKOP_ID_ROTATION_AXIS, 1, "Y", "Y軸"));
  row->addWidget(w->radio_button(WORKOP_ID_ROTATION_AXIS, 2, "Z", "Z軸"));
  top->addWidget(axis);
  auto* angle = new QHBoxLayout;
  QLabel* angle_label = w->label("Angle(&D):", "振り角(&D)：");
  QLineEdit* angle_field = w->number_field(WORKOP_ID_ROTATION_ANGLE);
  angle_label->setBuddy(angle_field);  // the label's mnemonic takes the keyboard to the field
  angle->addWidget(angle_label);
  angle->addWidget(angle_field);
  angle->addWidget(w->label("degrees", "度"));
  top->addLayout(angle);
  top->addWidget(buttons_with_ok(w, "GO(&O)", "&OK"));
}

}  // namespace

// The kind must be the one the model was set up with, because it alone decides which ids the
// controls ask for.
DialogWindow* dlg_build_work_operation_window(DialogModel& model, int32_t kind, QWidget* owner) {
  auto* w = new DialogWindow(model, owner);
  auto* top = new QVBoxLayout(w);
  switch (kind) {
    case WORK_OPERATION_DELETE_IGNORE: build_delete_ignore(w, top); break;
    case WORK_OPERATION_DIFFERENCE: build_difference(w, top); break;
    case WORK_OPERATION_MOVE: build_move(w, top); break;
    case WORK_OPERATION_OFFSET: build_offset(w, top); break;
    // Any kind not listed above ends here too, so a new kind needs its own case or it shows the
    // rotate controls.
    default: build_rotate(w, top); break;
  }
  return w;
}

DialogWindow* dlg_build_xyz_cut_window(XyzCutDialog& d, QWidget* owner) {
  auto* w = new DialogWindow(d.model, owner);
  auto* top = new QVBoxLayout(w);
  auto* pair = new QHBoxLayout;
  pair->addWidget(w->radio_button(XYZ_ID_COORDINATES, 0, "Machine Coordinate", "機械座標系"));
  pair->addWidget(w->radio_button(XYZ_ID_COORDINATES, 1, "Workpiece Coordinate", "ワーク座標系"));
  top->addLayout(pair);
  top->addWidget(w->label("*Following value is Max and Min value before processing.",
                          "本ダイアログ表示直後は、処理前の最大最小値が設定されています。"));
  auto* grid = new QGridLayout;
  static const char* const names[3] = {"X", "Y", "Z"};
  for (int32_t k = 0; k < 3; ++k) {
    const std::string max_name = std::string(names[k]) + "MAX :";
    const std::string min_name = std::string(names[k]) + "MIN :";
    // These captions read the same in both languages ("XMAX :"), so they are plain labels that
    // bypass the language choice.
    grid->addWidget(new QLabel(QString::fromStdString(max_name), w), k, 0);
    // The ids go through a lookup because their order differs by axis: X has its minimum at 1015
    // and maximum at 1016, while Z has its maximum at 1019 and minimum at 1020.
    grid->addWidget(w->number_field(dlg_xyz_max_id(k)), k, 1);
    grid->addWidget(new QLabel(QString::fromStdString(min_name), w), k, 2);
    grid->addWidget(w->number_field(dlg_xyz_min_id(k)), k, 3);
  }
  top->addLayout(grid);
  top->addWidget(w->check_box(XYZ_ID_REMOVE, "Remove specified range", "指定範囲外を残す"));
  top->addWidget(w->ok_cancel_buttons());
  return w;
}

DialogWindow* dlg_build_pen_removal_window(DialogModel& model, QWidget* owner) {
  auto* w = new DialogWindow(model, owner);
  auto* top = new QVBoxLayout(w);
  auto* grid = new QGridLayout;
  // Both tables need one text per pen; raising PEN_REMOVAL_PENS alone would leave null entries at
  // the end. The letter A is missing from the English mnemonics because "Check All" uses it.
  static const char* const en[PEN_REMOVAL_PENS] = {"Pen1(&1)", "Pen2(&2)", "Pen3(&3)", "Pen4(&4)", "Pen5(&5)",
                                                   "Pen6(&6)", "Pen7(&7)", "Pen8(&8)", "Pen9(&9)", "Pen10(&0)",
                                                   "Pen11(&B)", "Pen12(&D)", "Pen13(&E)", "Pen14(&F)", "Pen15(&G)"};
  static const char* const ja[PEN_REMOVAL_PENS] = {"ペン1(&1)", "ペン2(&2)", "ペン3(&3)", "ペン4(&4)", "ペン5(&5)",
                                                   "ペン6(&6)", "ペン7(&7)", "ペン8(&8)", "ペン9(&9)", "ペン10",
                                                   "ペン11",    "ペン12",    "ペン13",    "ペン14",    "ペン15"};
  // The click handlers copy this pointer and run long after the builder has returned, so the model
  // must not move while the window exists.
  DialogModel* m = &model;
  for (int32_t pen = 1; pen <= PEN_REMOVAL_PENS; ++pen) {
    // Eight pens fill a pair of columns, swatch then check box. Pen 8 gets row 7, column 0; pen 9
    // starts again at row 0, column 2; pen 15 ends at row 6, column 2.
    const int32_t row = (pen - 1) % 8, column = ((pen - 1) / 8) * 2;
    // The swatch: the pen's colour of the active colour set (0x00BBGGRR); a click toggles the pen.
    const int32_t c = applied_colours[COLOUR_PEN1 + pen - 1];
    auto* swatch = new QPushButton(w);
    swatch->setObjectName(QStringLiteral("swatch_%1").arg(dlg_pen_swatch_id(pen)));
    swatch->setFixedSize(24, 16);
    swatch->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter on a
    // focused swatch would toggle a pen instead of pressing OK.
    swatch->setAutoDefault(false);
    swatch->setAutoFillBackground(true);
    // Red is the lowest byte: 0x00FF8000 splits into red 0, green 0x80 and blue 0xFF, and name()
    // turns that into "#0080ff" for the style sheet.
    const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
    const int32_t id = dlg_pen_swatch_id(pen);
    // With w as the context object, Qt drops the connection when the window is destroyed. The
    // handler changes the model directly, not through a widget, so the refresh is needed to bring
    // the controls in line with it.
    QObject::connect(swatch, &QPushButton::clicked, w, [w, m, id] {
      dlg_pen_removal_click(*m, id);
      w->refresh();
    });
    grid->addWidget(swatch, row, column);
    grid->addWidget(w->check_box(dlg_pen_check_id(pen), en[pen - 1], ja[pen - 1]), row, column + 1);
  }
  // Row 7, column 3 is the cell left free below pen 15. A sixteenth pen would be placed in the
  // same cell.
  grid->addWidget(w->check_box(PEN_REMOVAL_ID_CHECK_ALL, "Check All(&A)", "全て(&A)"), 7, 3);
  top->addLayout(grid);
  top->addWidget(w->ok_cancel_buttons());
  return w;
}

int32_t dlg_run_work_operation_window(int32_t kind, QWidget* owner) {
  DialogModel m;
  dlg_setup_work_operation(m, kind);
  // Declared after the model, the window is destroyed before it, and also before owner could
  // delete it as a child.
  std::unique_ptr<DialogWindow> w(dlg_build_work_operation_window(m, kind, owner));
  return w->run();
}

int32_t dlg_run_xyz_cut_window(QWidget* owner) {
  // The rules and apply functions installed by the setup hold the address of d, so d must not be
  // copied or moved once it is set up.
  XyzCutDialog d;
  dlg_setup_xyz_cut(d);
  std::unique_ptr<DialogWindow> w(dlg_build_xyz_cut_window(d, owner));
  return w->run();
}

int32_t dlg_run_pen_removal_window(QWidget* owner) {
  DialogModel m;
  dlg_setup_pen_removal(m);
  std::unique_ptr<DialogWindow> w(dlg_build_pen_removal_window(m, owner));
  return w->run();
}
