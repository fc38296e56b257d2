// Public interface of src/app/: the Qt application shell. The shell values and file functions
// that the core reads (ui_english, work_defined, app_open_file, the panel layout) live in
// src/platform/ and are reached through "platform/platform.h".
#pragma once

#include "platform/platform.h"

// The windowed program: entry, start-up and shut-down, command dispatch, the menu table, the
// caption file and the layout arithmetic (the Qt widgets are declared in main_window.h, app_menus.h
// and app_resources.h).
#include "app/app_captions.h"
#include "app/app_capture.h"
#include "app/app_commands.h"
#include "app/app_layout.h"
#include "app/app_main.h"
#include "app/app_menu_table.h"
#include "app/app_sounds.h"
