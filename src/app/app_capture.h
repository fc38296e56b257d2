// The view image for the user: the copy to the clipboard (Ctrl+C in the view), the temporary PNG
// opened at once (Ctrl+P in the view) and the floating windows hidden around every capture.
// Threads: UI thread only. Allocates one image of the view's size per copy or save.
#pragma once

#include <cstdint>
#include <string>

// Hides (0) or shows (5) the open command bar and tool display; after hiding it repaints the view
// at once so the uncovered area is in the picture. Nothing happens when neither is open.
void app_show_floating_windows(int32_t show);
// Installs app_show_floating_windows as the view capture's hook and the movie's capture.
void app_install_capture_hooks();
// Copies the view image to the clipboard (a QImage, top row first). 1, or a negative capture
// result.
int32_t app_copy_view_to_clipboard();
// Saves the view to a new temporary PNG and opens it with the desktop's viewer. 1, or negative
// (a message has then been shown).
int32_t app_open_view_image();
// The size the view would have in the main window, for a picture drawn without one: the window
// size of the command line's rectangle, else of the saved placement, else of a new window, less
// the panel column, the menu bar, the block line and the status bar. A rectangle or placement
// wider or higher than APP_HEADLESS_WINDOW_SIDE_MAX is passed over as the window passes over one
// larger than its screen (a settings file's 2000000000 x 2000000000 would otherwise ask the
// drawing for gigabytes).
constexpr int32_t APP_HEADLESS_WINDOW_SIDE_MAX = 8192;
void app_headless_view_size(int32_t* width, int32_t* height);
// Saves the view as a PNG at path: read from the view window when it has a context, else drawn
// headless at app_headless_view_size. A view capture result (VIEW_CAPTURE_OK, or negative).
int32_t app_save_view_png(const std::string& path);
// Command 32889 (the macro's SAVE_IMAGE): acts only while the macro has preset the path
// (path_preset 1; cleared here). Writes the view as a PNG to image_file_path with ".PNG" added
// unless it ends so (any case). 1 written, 0 no preset path, negative (a message was shown).
int32_t app_save_view_image_command();
