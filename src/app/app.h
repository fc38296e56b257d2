// Public interface of src/app/: the Qt application shell. The shell values and file functions
// that the core reads (ui_english, work_defined, app_open_file, the panel layout) live in
// src/platform/ and are reached through "platform/platform.h".
#pragma once

#include "platform/platform.h"
