// The base shape of the main window: the load-base-shape command (32851), and the one load
// routine that this command, a dropped STL file with Ctrl, the view's ^ key and the basic model
// named at start-up share. UI thread only; the base shape's grids are allocated by the import.
#pragma once

#include <cstdint>
#include <string>

// Frees the base shape and its cached difference reference, then reads path as the new base shape
// on the grid of the current work: on success its display list is marked for rebuilding, the
// title goes to the status bar and difference painting is enabled. Returns the result of
// stl_load_base_shape (1, -20 not a readable STL, other negative codes when memory runs out; a
// message names the failure).
int32_t app_load_base_shape(const std::string& path);
// Names path as the base shape without reading it (a script's SELECT_BASIC_MODEL): the next
// difference painting reads it. A shape read before from another file is freed; the title goes to
// the status bar and difference painting is enabled. Returns 1.
int32_t app_name_base_shape(const std::string& path);
// Command 32851: with preset_file_pending the remembered base_shape_path, otherwise the open
// dialog of the base-shape kind; then app_load_base_shape. Returns 0.
int32_t app_base_shape_command();
// After start-up: the basic model of the settings or the command line becomes the base shape
// (loaded at once when a work is defined, else remembered for the first use).
void app_take_basic_model_after_startup();
