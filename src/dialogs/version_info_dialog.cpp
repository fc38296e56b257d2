// The model of the version and environment dialog (see version_info_dialog.h).
#include "dialogs/version_info_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/os_info.h"
#include "workmodel/work_model.h"

int32_t (*dlg_count_other_windows)() = nullptr;

int32_t dlg_insert_thousands_separators(char* text, size_t size) {
  if (text == nullptr || size == 0) return -1;
  const size_t length = strnlen(text, size);
  if (length == size) return -1;  // not terminated inside the buffer
  const size_t sign = text[0] == '-' ? 1 : 0;
  const size_t digits = length - sign;
  // Turns away an empty text and a lone "-".
  if (digits == 0) return -1;
  for (size_t k = sign; k < length; ++k)
    if (text[k] < '0' || text[k] > '9') return -1;
  // Counting from digits - 1 keeps a comma from leading the number: 6 digits give 1 separator, 7
  // give 2.
  const size_t separators = (digits - 1) / 3;
  // The extra 1 is the terminator. Both size checks come before the first write to text, so a
  // failure leaves it unchanged.
  if (length + separators + 1 > size) return -1;
  // Walk from the last digit to the first, a "," after every third one when more follow.
  char scratch[64];
  if (length + separators + 1 > sizeof scratch) return -1;
  size_t out = 0;
  // The scratch copy is built backwards and without the sign: "-1234567" becomes "765,432,1" here,
  // and the last loop reverses it into place behind the "-".
  for (size_t k = 0; k < digits; ++k) {
    scratch[out++] = text[length - 1 - k];
    if (k % 3 == 2 && k + 1 < digits) scratch[out++] = ',';
  }
  for (size_t k = 0; k < out; ++k) text[sign + k] = scratch[out - 1 - k];
  text[sign + out] = '\0';
  return 1;
}

std::string dlg_kilobyte_text(double kilobytes) {
  // The whole part as a 64-bit figure: 32 bits would wrap above 2 TB.
  const int64_t whole = std::isfinite(kilobytes) && kilobytes > 0.0 && kilobytes < 9.0e17 ? static_cast<int64_t>(kilobytes) : 0;
  char text[DLG_NUMBER_TEXT_BYTES];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(whole));
  // The result can be ignored: the limit of 9.0e17 above keeps whole to 18 digits, which with 5
  // commas and the terminator take 24 of the 25 bytes.
  dlg_insert_thousands_separators(text, sizeof text);
  return text;
}

namespace {

void read_memory(VersionInfoDialog& d, int32_t totals) {
  double total_physical = 0, free_physical = 0, total_page = 0, free_page = 0, total_virtual = 0, free_virtual = 0;
  app_get_memory_status(total_physical, free_physical, total_page, free_page, total_virtual, free_virtual);
  // Totals are rewritten only when the flag is set, so a timer tick leaves the texts from opening
  // in place.
  if (totals) {
    d.physical_total = dlg_kilobyte_text(total_physical);
    d.page_total = dlg_kilobyte_text(total_page);
  }
  d.physical_free = dlg_kilobyte_text(free_physical);
  d.page_free = dlg_kilobyte_text(free_page);
  const int32_t windows = dlg_count_other_windows != nullptr ? dlg_count_other_windows() : 0;
  d.windows = std::to_string(windows);
}

}  // namespace

void dlg_setup_version_info(VersionInfoDialog& d, const char* system_name) {
  d.model = DialogModel{};
  d.model.title_en = "Version/Environment";
  d.model.title_ja = "バージョン/環境情報";
  d.model.topmost = 1;
  const char* name = system_name != nullptr && system_name[0] != '\0' ? system_name : os_name;
  d.os = std::string("OS: ") + (name[0] != '\0' ? name : "unknown");
  const int64_t bytes = work_memory_size(work_models[current_work_index]);
  // The zero test is on bytes, before the division: a work of 1 to 1023 bytes shows "0", not
  // "undefined ".
  d.work_size = bytes == 0 ? std::string("undefined ") : dlg_kilobyte_text(static_cast<double>(bytes / 1024));
  read_memory(d, 1);
}

void dlg_version_info_tick(VersionInfoDialog& d) { read_memory(d, 0); }
