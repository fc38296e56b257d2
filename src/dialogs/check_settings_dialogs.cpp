// The models of the two check dialogs (see check_settings_dialogs.h).
#include "dialogs/check_settings_dialogs.h"

#include "definitions/machine_records.h"

const MachineCheckGroup machine_check_groups[MACHINE_CHECK_GROUP_COUNT] = {
    {"TOOL vs", PAIR_TOOL_VICE, 5},
    {"ARBOR vs", PAIR_ARBOR_VICE, 5},
    {"HEAD2 vs", PAIR_HEAD2_WORK, 4},
    {"HEAD1 vs", PAIR_HEAD1_WORK, 5},
    {"HEAD vs", PAIR_HEAD_WORK, 6},
};

const CuttingCheckGroup cutting_check_groups[CUTTING_CHECK_GROUP_COUNT] = {
    {CUTTING_CHECK_ID_RAPID, "Check Rapid(G00)-Cut", "早送り干渉チェック", 3,
     {{0, "No/Forcible Cut", "しない/強行切削"},
      {1, "Yes/Break", "する/干渉時中断"},
      {2, "Yes/Stop", "する/干渉時一時停止"}}},
    // The arbor group shows "forcible cut" (2) before "output necessary length" (1).
    {CUTTING_CHECK_ID_HOLDER, "Check Arbor/Taper", "アーバー/テーパー干渉チェック", 5,
     {{0, "No/Ignore", "しない/定義形状無視"},
      {2, "No/Forcible Cut", "しない/定義形状で強行切削"},
      {1, "No/Output necessary length", "しない/必要な突出し長算出"},
      {3, "Yes/Break", "する/干渉時中断"},
      {4, "Yes/Stop", "する/干渉時一時停止"}}},
    {CUTTING_CHECK_ID_LENGTH, "Check Available-Height", "有効刃長チェック", 4,
     {{0, "No/Forcible Cut", "しない/強行切削"},
      {1, "No/Output necessary height", "しない/必要な有効刃長算出"},
      {2, "Yes/Break", "する/干渉時中断"},
      {3, "Yes/Stop", "する/干渉時一時停止"}}},
    {CUTTING_CHECK_ID_BOTTOM, "Check Chip/VERTICAL or RADIUS Mill", "チップチェック/VERTICAL or RADIUS用", 4,
     {{0, "No/Forcible Cut", "しない/強行切削"},
      {1, "No/Output necessary width or height", "しない/必要チップ幅or中心高さ算出"},
      {2, "Yes/Break", "する/干渉時中断"},
      {3, "Yes/Stop", "する/干渉時一時停止"}}},
};

const char* dlg_machine_check_row_caption(int32_t pair) {
  switch (pair) {
    case PAIR_TOOL_VICE: case PAIR_ARBOR_VICE: case PAIR_HEAD2_VICE: case PAIR_HEAD1_VICE: case PAIR_HEAD_VICE:
      return "VICE";
    case PAIR_TOOL_TABLE2: case PAIR_ARBOR_TABLE2: case PAIR_HEAD_TABLE2:
      return "TABLE2";
    case PAIR_TOOL_TABLE1: case PAIR_ARBOR_TABLE1: case PAIR_HEAD1_TABLE1: case PAIR_HEAD_TABLE1:
      return "TABLE1";
    case PAIR_TOOL_TABLE: case PAIR_ARBOR_TABLE: case PAIR_HEAD2_TABLE: case PAIR_HEAD1_TABLE: case PAIR_HEAD_TABLE:
      return "TABLE";
    case PAIR_TOOL_BASIC: case PAIR_ARBOR_BASIC: case PAIR_HEAD2_BASIC: case PAIR_HEAD1_BASIC: case PAIR_HEAD_BASIC:
      return "BASIC";
    case PAIR_HEAD2_WORK: case PAIR_HEAD1_WORK: case PAIR_HEAD_WORK:
      return "WORK";
    default:
      return "";
  }
}

namespace {

void grey(DialogModel& m, int32_t pair) { dlg_set_enabled(m, MACHINE_CHECK_ID_PAIR + pair, 0); }

void grey_group(DialogModel& m, int32_t group) {
  const MachineCheckGroup& g = machine_check_groups[group];
  for (int32_t r = 0; r < g.row_count; ++r) grey(m, g.first_pair + r);
}

// The rows of parts the machine has not got.
void grey_missing_rows(DialogModel& m) {
  if (rotary_type != ROTARY_HEAD) grey_group(m, 2);
  if (rotary_type != ROTARY_TABLE) {
    grey(m, PAIR_TOOL_TABLE2);
    grey(m, PAIR_ARBOR_TABLE2);
    grey(m, PAIR_HEAD_TABLE2);
  }
  if (rotary_type == ROTARY_HEAD) {
    grey(m, PAIR_TOOL_TABLE1);
    grey(m, PAIR_ARBOR_TABLE1);
    grey(m, PAIR_HEAD1_TABLE1);
    grey(m, PAIR_HEAD_TABLE1);
  }
  if (rotary_type == ROTARY_TABLE) grey_group(m, 3);
}

}  // namespace

void dlg_setup_machine_check(MachineCheckDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Interference of Machine";
  m.title_ja = "構造物干渉チェックの設定(暫定仕様)";
  m.shows = DLG_SHOWS_DEFINITIONS;  // the rows the machine has
  for (int32_t p = 0; p < PAIR_CHECK_SETTINGS_COUNT; ++p) dlg_bind_choice(m, MACHINE_CHECK_ID_PAIR + p, &pair_check_modes[p]);
  m.rules = [](DialogModel& model, int32_t id) {
    if (id == 0) grey_missing_rows(model);
  };
  m.apply = [](DialogModel&) { cfg_update_stop_on_check(); };
}

void dlg_setup_cutting_check(CuttingCheckDialog& d) {
  d.model = DialogModel{};
  DialogModel& m = d.model;
  m.title_en = "Check Interference";
  m.title_ja = "各種干渉チェックの設定";
  m.shows = DLG_SHOWS_SCRIPT_SETTINGS;
  dlg_bind_choice(m, CUTTING_CHECK_ID_RAPID, &rapid_check_mode);
  dlg_bind_choice(m, CUTTING_CHECK_ID_HOLDER, &holder_check_mode);
  dlg_bind_choice(m, CUTTING_CHECK_ID_LENGTH, &length_check_mode);
  dlg_bind_choice(m, CUTTING_CHECK_ID_BOTTOM, &bottom_check_mode);
  m.apply = [](DialogModel&) { cfg_update_stop_on_check(); };
}
