// The colour settings dialog opened from the Display menu of the main window on the bundled
// samples (a machine without rotary axes): every rotary part's swatch shows the colour the settings
// file gives it, Head2 and Table2 as well as Head1 and Table1.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>

#include "app/app_dialog_windows.h"
#include "app/app_menus.h"
#include "app/app_small_commands.h"
#include "definitions/colours.h"
#include "definitions/machine_records.h"
#include "dialogs/colour_settings_dialog.h"
#include "main_window_session.h"

namespace colour_swatches_test {

namespace {

using namespace gui_test;

void swatch_session() {
  check(rotary_type == ROTARY_NONE, "the sample machine has no rotary axes");
  app_dialog_runner = app_run_dialog_window;
  bool seen = false;
  when_modal<QDialog>([&seen](QDialog* d) {
    seen = true;
    // The sample settings' HEAD1, HEAD2, TABLE1 and TABLE2 COLOR.
    const struct {
      int32_t slot;
      QRgb rgb;
    } parts[] = {{COLOUR_HEAD1, qRgb(63, 127, 63)},
                 {COLOUR_HEAD2, qRgb(31, 63, 31)},
                 {COLOUR_TABLE1, qRgb(127, 127, 127)},
                 {COLOUR_TABLE2, qRgb(0, 63, 63)}};
    for (const auto& part : parts) {
      const int32_t b = dlg_colour_button_of_slot(part.slot);
      auto* swatch = d->findChild<QLabel*>(QStringLiteral("colour_swatch_%1").arg(b));
      check(swatch != nullptr && swatch->isVisible(), "swatch of slot " + std::to_string(part.slot));
      if (swatch == nullptr) continue;
      const QImage image = swatch->grab().toImage();
      const QRgb shown = image.pixel(image.width() / 2, image.height() / 2);
      check(near_rgb(shown, part.rgb, 2),
            "swatch of slot " + std::to_string(part.slot) + " shows " + rgb_text(shown) + ", not " + rgb_text(part.rgb));
    }
    keep(d, "colour_dialog_swatches.png");
    d->reject();
  });
  app_find_menu_action(main_menu, 32779)->trigger();
  check(seen, "the colour dialog opened");
  app_dialog_runner = app_dialog_not_available;
}

}  // namespace

TEST(ColourSwatches, EveryRotaryPartShowsItsSettingsColour) {
  SampleFolder folder;
  use_english_captions();
  EXPECT_EQ(run_main_window(swatch_session), 0);
  app_dialog_runner = app_dialog_not_available;
}

}  // namespace colour_swatches_test
