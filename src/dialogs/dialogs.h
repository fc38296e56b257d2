// Public interface of src/dialogs/: the Qt dialogs and the tool display.
#pragma once

#include <QWidget>

// The modeless command bar owned by the main window, titled with command bar caption 0 (a stand-in
// frame until the view commands arrive). Returns the new window, not yet shown.
QWidget* dlg_create_command_bar(QWidget* owner);
// The modeless tool display owned by the main window (a stand-in frame until the tool picture
// arrives). Returns the new window, not yet shown.
QWidget* dlg_create_tool_display(QWidget* owner);
