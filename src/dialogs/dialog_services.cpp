// What the dialogs need of the main window (see dialog_services.h).
#include "dialogs/dialog_services.h"

DialogServices dialog_services{};

void dlg_reset_services() { dialog_services = DialogServices{}; }
