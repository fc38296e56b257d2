// The discoloration region dialog on its model: the nesting of the three bands (a band's box is
// greyed while the next one is on and a greyed box keeps its state), the fields and buttons that
// follow their band, the measured value, and the mode and levels stored on OK but not on Cancel.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/dialog_model.h"
#include "dialogs/discoloration_dialog.h"
#include "view/axes_markers.h"

namespace discoloration_dialog_test {

namespace {

struct DiscolorationDialogTest : testing::Test {
  double picked[3] = {picked_point[0], picked_point[1], picked_point[2]};
  void SetUp() override { dlg_reset_discoloration(); }
  void TearDown() override {
    dlg_reset_discoloration();
    for (int32_t k = 0; k < 3; ++k) picked_point[k] = picked[k];
  }
  // The band switches as "123" ('-' off) and the enabled boxes the same way.
  static std::string bands(const DialogModel& m) {
    std::string s;
    for (int32_t k = 0; k < 3; ++k) s += dlg_choice(m, dlg_discoloration_band_id(k)) ? char('1' + k) : '-';
    return s;
  }
  static std::string enabled_boxes(const DialogModel& m) {
    std::string s;
    for (int32_t k = 0; k < 3; ++k) s += dlg_value(m, dlg_discoloration_band_id(k))->enabled ? char('1' + k) : '-';
    return s;
  }
};

}  // namespace

TEST_F(DiscolorationDialogTest, BandsNestAsTheBoxesAreClicked) {
  // Each step clicks band k's box; then the switches and the enabled boxes.
  struct Step {
    int32_t band;
    const char* on;
    const char* enabled;
  } steps[] = {
      {2, "---", "1--"},  // band 3 cannot come on alone
      {1, "---", "1--"},  // nor band 2
      {0, "1--", "12-"},
      {1, "12-", "-23"},  // band 2 on: band 1's box greyed
      {0, "12-", "-23"},  // band 1 cannot be switched off while band 2 is on
      {2, "123", "--3"},
      {1, "123", "--3"},  // band 2 stays while band 3 is on
      {2, "12-", "-23"},
      {1, "1--", "12-"},
      {0, "---", "1--"},
  };
  DialogModel m;
  dlg_setup_discoloration(m);
  dlg_open(m);
  EXPECT_EQ(enabled_boxes(m), "1--");
  for (const Step& s : steps) {
    dlg_toggle(m, dlg_discoloration_band_id(s.band));
    EXPECT_EQ(bands(m), s.on) << "after band " << s.band + 1;
    EXPECT_EQ(enabled_boxes(m), s.enabled) << "after band " << s.band + 1;
  }
}

TEST_F(DiscolorationDialogTest, FieldsAndButtonsFollowTheirBand) {
  discoloration_bands[0] = discoloration_bands[1] = 1;
  DialogModel m;
  dlg_setup_discoloration(m);
  dlg_open(m);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t on = k < 2 ? 1 : 0;
    EXPECT_EQ(dlg_value(m, dlg_discoloration_upper_id(k))->enabled, on) << k;
    EXPECT_EQ(dlg_value(m, dlg_discoloration_lower_id(k))->enabled, on) << k;
    EXPECT_EQ(dlg_value(m, dlg_discoloration_upper_button_id(k))->enabled, on) << k;
    EXPECT_EQ(dlg_value(m, dlg_discoloration_lower_button_id(k))->enabled, on) << k;
  }
  EXPECT_EQ(enabled_boxes(m), "-23");
}

TEST_F(DiscolorationDialogTest, MeasuredValueFillsItsFieldOnlyWhileItsBandIsOn) {
  discoloration_upper[0] = 1.5F;
  picked_point[2] = -12.3456;
  DialogModel m;
  dlg_setup_discoloration(m);
  dlg_open(m);
  EXPECT_EQ(dlg_value(m, dlg_discoloration_upper_id(0))->text, "    1.500");
  dlg_discoloration_measure(m, dlg_discoloration_upper_button_id(0));  // band 1 off: greyed
  EXPECT_EQ(dlg_value(m, dlg_discoloration_upper_id(0))->text, "    1.500");
  dlg_toggle(m, dlg_discoloration_band_id(0));
  dlg_discoloration_measure(m, dlg_discoloration_upper_button_id(0));
  dlg_discoloration_measure(m, dlg_discoloration_lower_button_id(0));
  EXPECT_EQ(dlg_value(m, dlg_discoloration_upper_id(0))->text, "  -12.346");
  EXPECT_EQ(dlg_value(m, dlg_discoloration_lower_id(0))->text, "  -12.346");
}

TEST_F(DiscolorationDialogTest, OkStoresTheModeAndTheLevelsCancelNothing) {
  struct Case {
    int32_t bands;  // how many boxes are clicked on, from band 1
    int32_t mode;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    for (int32_t ok = 0; ok < 2; ++ok) {
      dlg_reset_discoloration();
      DialogModel m;
      dlg_setup_discoloration(m);
      dlg_open(m);
      for (int32_t k = 0; k < c.bands; ++k) dlg_toggle(m, dlg_discoloration_band_id(k));
      dlg_set_text(m, dlg_discoloration_upper_id(0), "5");
      dlg_set_text(m, dlg_discoloration_lower_id(2), "-2.25");
      if (ok) {
        ASSERT_EQ(dlg_ok(m), 1);
        EXPECT_EQ(discoloration_mode, c.mode);
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(discoloration_bands[k], k < c.bands ? 1 : 0);
        EXPECT_FLOAT_EQ(discoloration_upper[0], 5.0F);
        EXPECT_FLOAT_EQ(discoloration_lower[2], -2.25F);
      } else {
        dlg_cancel(m);
        EXPECT_EQ(discoloration_mode, 0);
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(discoloration_bands[k], 0);
        EXPECT_FLOAT_EQ(discoloration_upper[0], 0.0F);
      }
    }
  }
  // The next opening shows what OK kept.
  DialogModel m;
  dlg_setup_discoloration(m);
  dlg_open(m);
  EXPECT_EQ(bands(m), "123");
  EXPECT_EQ(dlg_value(m, dlg_discoloration_upper_id(0))->text, "    5.000");
}

}  // namespace discoloration_dialog_test
