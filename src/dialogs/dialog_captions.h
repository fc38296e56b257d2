// The captions the dialogs show that the English caption file can replace: the command bar's title
// and buttons, and the tool parameter labels. The caption reader of the application fills them at
// start-up (UI thread); the dialogs read them.
#pragma once

#include <cstdint>
#include <string>

// Command bar: slot 0 the title, slots 1-21 button captions ("ｽﾞｰﾑ(&Z)": four characters and
// an accelerator suffix).
constexpr int32_t COMMAND_BAR_CAPTION_COUNT = 22;
extern std::string command_bar_captions[COMMAND_BAR_CAPTION_COUNT];
// Labels of the tool parameter fields.
constexpr int32_t TOOL_PARAMETER_LABEL_COUNT = 25;
extern std::string tool_parameter_labels[TOOL_PARAMETER_LABEL_COUNT];
