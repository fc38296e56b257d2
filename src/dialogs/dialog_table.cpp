// The settings dialogs by template number (see dialog_table.h).
#include "dialogs/dialog_table.h"

#include "dialogs/dialog_model.h"

namespace {

constexpr DialogTableRow rows[] = {
    {218, "Setting of Color", "色の設定", 1, 0},
    {278, "Define Cylinder Work", "円柱形状をした被切削材の定義", 1, 0},
    {286, "Define Work by Origin Point", "ワーク座標原点基準による被切削材定義", 1, 0},
    {148, "Define Work by 2-Points", "2点指示による被切削材の定義", 1, 0},
    {139, "Setting of Pitch", "ピッチの設定", 1, 0},
    {287, "Interference of Machine", "構造物干渉チェックの設定(暫定仕様)", 0, 0},
    {272, "Check Interference", "各種干渉チェックの設定", 0, 0},
    // The H-code table shows "Setting of H-CODE" / "工具長補正値(H-CODE)設定" instead.
    {234, "Setting of D-CODE", "工具径補正値(D-CODE)設定", 1, 0},
    {263, "Setting of Workpiece Coordinate", "ワーク座標系の設定", 0, 0},
    {281, "Work Delete/Ignore/Available", "被切削材の削除/無効化/有効化", 0, 0},
    {271, "Paint by Difference", "差分塗り", 0, 0},
    // The Japanese title is set by the dialog itself.
    {288, "Setting to read DME", "DME読み込み設定", 0, 0},
    {224, "Move", "移動", 1, 0},
    {201, "Offset", "ワークのオフセット", 1, 0},
    {159, "Reverse Setting", "反転（プレス）設定", 1, 0},
    {235, "Rotary Method", "振り指定", 1, 0},
    {280, "Rotary Method", "回転", 1, 0},
    {225, nullptr, nullptr, 1, 1},
    {279, "Display ON/OFF/Semitransparent", "表示ON/OFF/半透明制御", 0, 0},
    {162, "Expand Rate", "拡大／縮小率の設定", 1, 0},
    {207, "Initial Condition", "起動時の状態設定", 1, 0},
    {236, "Optional Block Skip", "オプショナルブロックスキップ", 1, 0},
    {137, "Tool Parameter", "各パラメータの設定", 1, 0},
    {127, "Resize Work by Resizing Window", "画面サイズ変更/移動時の設定", 1, 0},
    // The command bar's title is its caption slot 0.
    {226, nullptr, nullptr, 0, 1},
};

}  // namespace

const DialogTableRow* dlg_table_row(int32_t template_id) {
  for (const DialogTableRow& row : rows)
    if (row.template_id == template_id) return &row;
  return nullptr;
}

int32_t dlg_take_table_row(DialogModel& model, int32_t template_id) {
  const DialogTableRow* row = dlg_table_row(template_id);
  if (row == nullptr) return 0;
  model.title_en = row->title_en;
  model.title_ja = row->title_ja;
  model.topmost = row->topmost;
  return 1;
}
