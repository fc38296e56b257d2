// The version and environment dialog (template 103): the product and version lines, the operating
// system, the memory the current work uses, the physical memory and swap ("page file") totals and
// free amounts in KB with thousands separators, and how many other top-level windows are open. The
// free amounts and the window count are refreshed once a second (dlg_version_info_tick); the totals
// and the work size are read once at opening. It edits nothing and stays on top.
//
// Plain C++, no toolkit. UI thread only. Allocates the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/dialog_model.h"

enum VersionInfoId : int32_t {
  VERSION_ID_PRODUCT = 1088,
  VERSION_ID_VERSION = 1177,
  VERSION_ID_OS = 1089,
  VERSION_ID_WORK_SIZE = 1279,
  VERSION_ID_PHYSICAL_TOTAL = 1274,
  VERSION_ID_PHYSICAL_FREE = 1275,
  VERSION_ID_PAGE_TOTAL = 1276,
  VERSION_ID_PAGE_FREE = 1277,
  VERSION_ID_WINDOWS = 1278,
};

// The product and version lines.
constexpr const char* DLG_PRODUCT_LINE = "ZORVEK5  CNC machining simulator and NC program verifier";
constexpr const char* DLG_VERSION_LINE = "Version 5.0";
// The size of the dialog's number texts: at most 18 digits with their separators.
constexpr size_t DLG_NUMBER_TEXT_BYTES = 25;

struct VersionInfoDialog {
  DialogModel model;  // title, topmost; no values
  std::string os;          // "OS: " and the system's name
  std::string work_size;   // KB with separators, "undefined " for an empty work
  std::string physical_total, physical_free, page_total, page_free;  // KB with separators
  std::string windows;     // the other windows, "%d"
};

// The number of other top-level windows; the window sets it while it is open. Null: 0.
extern int32_t (*dlg_count_other_windows)();

// Rewrites a string of digits (an optional leading '-' stays in front) with "," after every third
// digit counted from the right, never at the front: "1234567" gives "1,234,567". Returns 1, or -1
// when the text holds something else or the result would not fit size bytes (the text is then
// unchanged).
int32_t dlg_insert_thousands_separators(char* text, size_t size);
// A KB figure as the dialog shows it: the integer part with separators ("0" for negatives and NaN).
std::string dlg_kilobyte_text(double kilobytes);

// Fills every text: system_name is the operating system's name (null or empty: the name read at
// start-up, os_name); the work is work_models[current_work_index]. Then the first tick's values.
void dlg_setup_version_info(VersionInfoDialog& dialog, const char* system_name);
// Timer 1: reads the memory status and the window count again and refreshes the two free amounts
// and the window count.
void dlg_version_info_tick(VersionInfoDialog& dialog);
