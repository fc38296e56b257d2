// The main window's services to the dialogs (dialogs/dialog_services.h): the command bar captions
// and the view's keyboard focus. Installed once by the main window's creation, before the docked
// windows are made. UI thread only; allocates nothing.
#pragma once

void app_install_dialog_services();
