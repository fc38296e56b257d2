// The main menu table (see app_menu_table.h).
#include "app/app_menu_table.h"

namespace {
// Lays out the main menu as one flat constant array, read from top to bottom like bracketed text.
// A popup or submenu entry opens a level, the entries after it belong to that level, and an end
// entry closes it, so each opening entry needs its own end. Small constexpr builders fill the four
// fields of an entry. Two scans over the array count the captions and turn a command id into an
// index.
constexpr MenuEntry popup(const char* caption) { return {MENU_POPUP, 0, caption, ""}; }
constexpr MenuEntry submenu(const char* caption) { return {MENU_SUBMENU, 0, caption, ""}; }
constexpr MenuEntry end() { return {MENU_END, 0, nullptr, ""}; }
constexpr MenuEntry item(int32_t id, const char* caption, const char* key = "") { return {MENU_ITEM, id, caption, key}; }
constexpr MenuEntry separator() { return {MENU_SEPARATOR, 0, nullptr, ""}; }
}  // namespace

const MenuEntry app_menu_entries[] = {
    popup("NCデータ(&N)"),
    item(32771, "選択（&S）"),
    item(32772, "選択して最適被切削材定義(&W)"),
    item(32773, "帳票出力（&V）"),
    separator(),
    item(32813, "エディター編集(&E)"),
    separator(),
    item(105, "終了（&X）"),
    end(),

    popup("被切削材(&W)"),
    item(32784, "DME,DMF,STL,,,読み込み(&L)"),
    item(32787, "2点指示定義(&D)"),
    item(32911, "ワーク座標原点基準定義(&W)"),
    item(32896, "円柱定義(&U)"),
    separator(),
    item(32905, "削除/無効化/有効化(&N)"),
    item(32786, "DME,STL,,,保存(&S)"),
    separator(),
    item(32826, "回転(&R)"),
    item(32827, "移動(&M)"),
    item(32788, "オフセット(&O)"),
    item(32906, "XYZ値カット(&Z)"),
    separator(),
    item(32789, "ペンキの全面塗り(&A)"),
    item(32790, "ペンキをはがす(&C)"),
    item(32820, "ペンの色をはがす(&E)"),
    separator(),
    item(32851, "基準形状指定(&B)"),
    item(32893, "差分塗り(&F)"),
    separator(),
    item(32904, "バイス形状(STL)読み込み(&V)"),
    end(),

    popup("加工(&R)"),
    item(32774, "実加工(&R)"),
    item(32775, "スキップ加工(&S)"),
    item(32776, "加工して結果表示(&T or F5キー)", "F5"),
    separator(),
    item(32902, "回転動作実加工モード(&A)"),
    item(32908, "早送り部実加工モード(&0)"),
    separator(),
    item(32777, "パス表示(&P or F6キー)", "F6"),
    item(32778, "回転成分を補間しないパス表示(&D or F7)", "F7"),
    separator(),
    item(32852, "オプショナルブロックスキップ設定(&B)"),
    submenu("停止位置の指定(&N)"),
    item(32854, "M00停止(&M)　通常モード"),
    item(32855, "M01も停止(&O) ｵﾌﾟｼｮﾅﾙｽﾄｯﾌﾟ"),
    item(32856, "シングルブロック(&S)"),
    item(32857, "指定位置で停止(&D) CTLファイルで定義"),
    item(32853, "ノンストップ(&N)"),
    end(),
    separator(),
    item(32894, "切削干渉チェックの設定(&I)"),
    item(32912, "構造物干渉チェックの設定(&M)"),
    submenu("工具先端点制御(&C)"),
    item(32897, "通常(&N)"),
    item(32898, "強制指定-タイプ1(&1)"),
    item(32899, "強制指定-タイプ2(&2)"),
    end(),
    separator(),
    item(154, "制御点座標値設定(&X)"),
    item(32841, "工具径補正値設定(&K)"),
    item(32842, "工具長補正値設定(&L)"),
    item(32884, "ワーク座標系設定(&W)"),
    separator(),
    item(32907, "動画保存設定(&V) - 暫定仕様"),
    end(),

    popup("設定ファイル(&T)"),
    item(32781, "工具設定ファイルの指定(&T) 編集:F2キー"),
    item(32782, "コントローラー定義ファイルの指定(&C) 編集:F3キー"),
    item(32783, "機械定義ファイルの指定(&M) 編集:F4キー"),
    end(),

    popup("表示制御(&P)"),
    item(213, "コマンドメニュー表示(&M)"),
    item(32816, "工具表示ダイアログ表示(&T)"),
    separator(),
    item(32800, "パスの構成点表示(&C)"),
    item(32828, "座標軸表示(&O)"),
    item(32779, "色の設定(&W)"),
    item(32900, "表示ON/OFF/半透明制御(&P)"),
    separator(),
    item(32901, "遠近感(&@)"),
    item(32879, "描画の最適化(&D)"),
    item(32794, "サウンド(&S)"),
    separator(),
    item(32819, "変色範囲の設定(&R)"),
    item(32812, "拡大／縮小率の設定(&E)"),
    end(),

    popup("オプション(&O)"),
    item(138, "ピッチ（精度）指定(&P)"),
    item(208, "起動時の状態設定(&I)"),
    item(128, "加工工具の寸法設定(&T)"),
    item(122, "画面サイズ変更/移動時の設定(&F)"),
    end(),

    popup("ヘルプ(&H)"),
    item(801, "ヘルプ(&H or F1キー)", "F1"),
    separator(),
    item(32821, "ホームページへ(&G)"),
    separator(),
    item(104, "バージョン/環境情報(&V)"),
    end(),
};

// Counted here because sizeof needs the complete array, which the header declares without a size.
const int32_t app_menu_entry_count = static_cast<int32_t>(sizeof app_menu_entries / sizeof app_menu_entries[0]);

// 32931 and 32951 to 32953 are plug-in items inserted into the built menu later, so
// app_menu_entry_of gives -1 for them.
const int32_t app_extra_command_ids[] = {248,   249,   250,   251,   252,   253,   254,   255,   256,
                                         257,   261,   32872, 32883, 32889, 32931, 32951, 32952, 32953};
const int32_t app_extra_command_count =
    static_cast<int32_t>(sizeof app_extra_command_ids / sizeof app_extra_command_ids[0]);

// Separators and end entries carry no caption. The table holds 7 popups, 2 nested popups and 65
// items, so the result is 74.
int32_t app_menu_caption_count() {
  int32_t n = 0;
  for (int32_t i = 0; i < app_menu_entry_count; ++i) {
    const int32_t k = app_menu_entries[i].kind;
    if (k == MENU_POPUP || k == MENU_SUBMENU || k == MENU_ITEM) ++n;
  }
  return n;
}

// The kind test matters for id 0, which popups, separators and end entries all carry: asking for 0
// gives -1. Id 32771 gives 1, since index 0 is its popup.
int32_t app_menu_entry_of(int32_t id) {
  for (int32_t i = 0; i < app_menu_entry_count; ++i)
    if (app_menu_entries[i].kind == MENU_ITEM && app_menu_entries[i].id == id) return i;
  return -1;
}
