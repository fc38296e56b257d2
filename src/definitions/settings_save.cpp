// Write-back of the settings file at exit: window placement, the colour groups the user keeps and
// the three stock definitions. Every other line of the file stays as it was.
#include <cmath>
#include <cstdio>
#include <string>

#include "definitions/settings_internal.h"
#include "platform/platform.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/settings.h"
#include "platform/profile.h"
#include "platform/window_placement.h"

std::string cfg_format_stock_number(double value) {
  char text[400];  // "%f" of the largest double: 309 digits, sign, point and six decimals
  if (std::isfinite(value) && value >= -2147483648.0 && value <= 2147483647.0 &&
      value == static_cast<double>(static_cast<int32_t>(value))) {
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
    return text;
  }
  // Any other value with six decimals, trailing zeros removed (12.500000 gives 12.5). A value too
  // large for its field is still written in full, so the file never holds a cut number.
  std::snprintf(text, sizeof text, "%f", value);
  std::string s = text;
  if (s.find('.') != std::string::npos)
    while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

std::string cfg_format_block_size(std::string& out) {
  out = "(";
  for (int i = 0; i < 3; ++i) out += cfg_format_stock_number(stock_min_corner[i]) + ",";
  for (int i = 0; i < 3; ++i) out += cfg_format_stock_number(stock_max_corner[i]) + (i < 2 ? "," : ")");
  return out;
}

std::string cfg_format_block_placement(std::string& out) {
  static const char* const low[3] = {"(LEFT,", "FRONT,", "BOTTOM,"};
  static const char* const high[3] = {"(RIGHT,", "BACK,", "TOP,"};
  static const char* const centre[3] = {"(CENTER,", "CENTER,", "CENTER,"};
  out.clear();
  for (int axis = 0; axis < 3; ++axis) {
    int32_t side = block_stock_placement[axis].side;
    out += side == -1 ? low[axis] : side == 1 ? high[axis] : centre[axis];
    out += cfg_format_stock_number(block_stock_placement[axis].size) + ",";
    out += cfg_format_stock_number(block_stock_margins[axis][0]) + ",";
    out += cfg_format_stock_number(block_stock_margins[axis][1]) + (axis < 2 ? "," : ")");
  }
  return out;
}

std::string cfg_format_cylinder_stock(std::string& out) {
  out = cylinder_stock_axis == 0 ? "X(" : cylinder_stock_axis == 1 ? "Y(" : "Z(";
  for (int i = 0; i < 6; ++i) out += cfg_format_stock_number(cylinder_stock[i]) + (i < 5 ? "," : ")");
  return out;
}

namespace {

std::string colour_text(int32_t colour) {
  return "(" + std::to_string(cfg_colour_red(colour)) + "," + std::to_string(cfg_colour_green(colour)) + "," +
         std::to_string(cfg_colour_blue(colour)) + ")";
}

std::string alpha_text(float alpha) {
  char text[32];
  std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(alpha));
  return text;
}

// The flag digits after the colour of the work (index 0) or a pen (1 to 15), as the reader takes
// them: none when both flags are on, so that a default colour keeps its plain text.
std::string flag_digits(int32_t index) {
  const bool first = pen_colour_flags[0][index] != 0;
  const bool second = pen_colour_flags[1][index] != 0;
  if (first && second) return "";
  return std::string(first ? "1" : "0") + (second ? "" : "0");
}

const char* key_of_slot(int32_t slot) {
  for (const ColourKeyDefault& k : colour_setting_keys)
    if (k.slot == slot) return k.key;
  return "";
}

}  // namespace

int32_t cfg_save_settings(void* main_window) {
  if (ini_path.empty()) return -1;
  PlatProfile profile;
  if (plat_profile_load(ini_path, profile) == -2) {
    // Writing the keys into an empty profile would replace every other setting of the file.
    plat_show_message(PLAT_MESSAGE_ERROR, "Settings", "設定",
                      ("The settings file could not be read, so it was not written: " + ini_path).c_str(),
                      ("設定ファイルを読み込めないため、書き込みませんでした: " + ini_path).c_str());
    return -2;
  }
  auto set = [&profile](const char* section, const char* key, const std::string& value) {
    plat_profile_set_string(profile, section, key, value);
  };
  auto set_int = [&set](const char* section, const char* key, int32_t value) {
    set(section, key, std::to_string(value));
  };
  auto set_colour = [&set](int32_t slot) {
    // The work and pen colours keep their flag digits, so that the next start shows them alike.
    const std::string flags = slot < PEN_COLOUR_COUNT ? flag_digits(slot) : std::string();
    set("Define", key_of_slot(slot), colour_text(applied_colours[slot]) + flags);
  };

  set_int("Save", "DISPLAY", restore_window_placement);
  if (restore_window_placement == 1) {
    PlatWindowPlacement placement{};
    if (plat_get_window_placement(main_window, placement) == 1 && !placement.minimised) {
      saved_window_x = placement.left;
      saved_window_y = placement.top;
      saved_window_height = placement.bottom - placement.top;
      saved_window_width = placement.right - placement.left;
      saved_show_command = placement.show_command;
      set_int("Save", "SHOW", placement.show_command);
      set_int("Save", "X", saved_window_x);
      set_int("Save", "Y", saved_window_y);
      set_int("Save", "HEIGHT", saved_window_height);
      set_int("Save", "WIDE", saved_window_width);
      set_int("Save", "SCREENS", plat_monitor_count());
    }
  }
  set_int("Save", "VIEW_P", command_bar_visible);
  set_int("Save", "VIEW_T", tool_display_visible);

  set_int("Save", "WORK COLOR", save_work_colour_on_exit);
  if (save_work_colour_on_exit == 1) {
    set_colour(COLOUR_WORK);
    for (int32_t pen = 0; pen < 15; ++pen) set_colour(COLOUR_PEN1 + pen);
    set_colour(COLOUR_PENKI);
    set_colour(COLOUR_BASE);
  }
  set_int("Save", "TOOL COLOR", save_tool_colour_on_exit);
  if (save_tool_colour_on_exit == 1) {
    set("Define", "TOOL-TOP COLOR MODE", tool_top_colour_mode ? "SPECIFIED" : "PEN COLOR");
    set_colour(COLOUR_TOOL_TOP);
    set_colour(COLOUR_TOOL_SIDE);
    set_colour(COLOUR_ARBOR);
  }
  set_int("Save", "MACHINE COLOR", save_machine_colour_on_exit);
  if (save_machine_colour_on_exit == 1) {
    for (int32_t slot : {COLOUR_HEAD_CARRIAGE1, COLOUR_HEAD_CARRIAGE2, COLOUR_HEAD, COLOUR_HEAD1, COLOUR_HEAD2,
                         COLOUR_TABLE_CARRIAGE, COLOUR_TABLE, COLOUR_TABLE1, COLOUR_TABLE2, COLOUR_VICE,
                         COLOUR_BASIC})
      set_colour(slot);
  }
  set_int("Save", "LINE COLOR", save_line_colour_on_exit);
  if (save_line_colour_on_exit != 0) {
    set("Define", "TOP-PATH COLOR MODE", top_path_colour_mode ? "SPECIFIED" : "PEN COLOR");
    set_colour(COLOUR_TOP_PATH);
    set_colour(COLOUR_TOP_PATH2);
    set_colour(COLOUR_CONSTRUCTION);
  }
  set_int("Save", "BACKGROUND", save_background_colour_on_exit);
  if (save_background_colour_on_exit == 1) set_colour(COLOUR_BACKGROUND);

  if (save_work_colour_on_exit == 1) set("Define", "WORK ALPHA", alpha_text(work_alpha));
  if (save_tool_colour_on_exit == 1) set("Define", "TOOL ALPHA", alpha_text(tool_alpha));
  if (save_machine_colour_on_exit == 1) set("Define", "MACHINE ALPHA", alpha_text(machine_alpha));

  std::string text;
  set("DMEdata", "INITIAL SIZE", cfg_format_block_size(text));
  set("DMEdata", "INITIAL SIZE2", cfg_format_block_placement(text));
  set("DMEdata", "CYLINDER", cfg_format_cylinder_stock(text));

  int32_t result = plat_profile_save(ini_path, profile);
  if (result != 1)
    plat_show_message(PLAT_MESSAGE_ERROR, "Settings", "設定",
                      ("The settings file could not be written: " + ini_path).c_str(),
                      ("設定ファイルを書き込めませんでした: " + ini_path).c_str());
  return result == 1 ? 1 : -2;
}
