// The two languages of the dialogs and their warning boxes. Every dialog text is an English /
// Japanese pair; the English half is shown when the English caption file was found at start-up
// (ui_english), the Japanese half otherwise. Texts that are the same in both languages ("&OK",
// "&CANCEL", axis letters) are single texts.
//
// Plain C++, no toolkit. UI thread. Allocates nothing beyond the message the sink shows.
#pragma once

// Caption of the dialogs' warning boxes.
constexpr const char* DLG_WARNING_CAPTION_EN = "Warning";
constexpr const char* DLG_WARNING_CAPTION_JA = "警告";

// The half of the pair that the user's language picks (a null half falls back to the other one).
const char* dlg_text(const char* en, const char* ja);

// A warning about the dialog's input: a box with a single OK button over the dialog, through the
// program's message sink (plat_show_message), captioned "Warning" / "警告" unless a caption pair is
// given. The dialog stays open: call it from DialogModel::check and return 0.
void dlg_show_warning(const char* text_en, const char* text_ja);
void dlg_show_warning(const char* caption_en, const char* caption_ja, const char* text_en, const char* text_ja);
