// Program entry: the windowed application when a display is there; without one, the unattended
// check of the definition files and the cutting kernel, which needs no widgets.
#include "app/app_dialog_windows.h"
#include "app/app_main.h"
#include "app/app_small_commands.h"

int main(int argc, char** argv) {
  if (!app_display_available()) return app_run_batch_job(argc, argv);
  app_dialog_runner = app_run_dialog_window;
  return app_main(argc, argv);
}
