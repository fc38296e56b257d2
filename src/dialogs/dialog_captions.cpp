#include "dialogs/dialog_captions.h"

std::string command_bar_captions[COMMAND_BAR_CAPTION_COUNT];
std::string tool_parameter_labels[TOOL_PARAMETER_LABEL_COUNT];
