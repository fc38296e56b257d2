// The tool display (the command bar: command_bar.h).
#pragma once

#include <QWidget>

// The modeless tool display owned by the main window (a stand-in frame until the tool picture
// arrives). Returns the new window, not yet shown.
QWidget* dlg_create_tool_display(QWidget* owner);
