// The two languages of the dialogs and their warning boxes (see dialog_texts.h).
#include "dialogs/dialog_texts.h"

#include <string>

#include "platform/platform.h"
#include "platform/shell_values.h"

const char* dlg_text(const char* en, const char* ja) {
  const char* picked = ui_english ? en : ja;
  if (picked != nullptr) return picked;
  const char* other = ui_english ? ja : en;
  return other != nullptr ? other : "";
}

void dlg_show_warning(const char* text_en, const char* text_ja) {
  dlg_show_warning(DLG_WARNING_CAPTION_EN, DLG_WARNING_CAPTION_JA, text_en, text_ja);
}

void dlg_show_warning(const char* caption_en, const char* caption_ja, const char* text_en, const char* text_ja) {
  plat_show_message(PLAT_MESSAGE_WARNING, std::string(dlg_text(caption_en, caption_ja)), std::string(dlg_text(text_en, text_ja)));
}
