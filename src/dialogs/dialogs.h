// The tool display (the command bar: command_bar.h).
#pragma once

#include "dialogs/tool_display.h"
