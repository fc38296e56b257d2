// In a fresh copy of the samples the three Define commands offer stocks in the same place, the
// sample stock's, held in the sample machine's vice: Define by Two Points its corners (INITIAL
// SIZE), Define from Work Origin the block it builds about the sample G54 (INITIAL SIZE2), and Define
// Cylinder a cylinder (CYLINDER) within that block, standing on the same floor and reaching the
// same top, so that none floats above the vice or runs through the spindle head.
#include <gtest/gtest.h>

#include <string>

#include "app/app_work_definition.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"

namespace sample_stock_places_test {

TEST(SampleStockPlaces, TheThreeDefineCommandsOfferTheSampleStocksPlace) {
  SampleFolder folder;
  def_reset_state();
  ini_path = (folder.path() / "zorvek.ini").string();
  cfg_read_settings();
  controller_file_path = (folder.path() / "hanuc.ctl").string();
  ctl_read_controller_file();
  work_offset_index = 1;  // G54, where the sample programs put program zero
  ctl_select_work_offset();
  const double two_points[6] = {stock_min_corner[0], stock_min_corner[1], stock_min_corner[2],
                                stock_max_corner[0], stock_max_corner[1], stock_max_corner[2]};
  const double sample[6] = {-50, -30, -230, 50, 30, -200};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(two_points[k], sample[k]) << "INITIAL SIZE, value " << k;
  double by_origin[6];
  app_block_by_origin(by_origin);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(by_origin[k], sample[k], 1e-9) << "Define from Work Origin, value " << k;
  double cylinder[6];
  app_cylinder_box(cylinder);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(cylinder[k], sample[k] - 1e-9) << "Define Cylinder, axis " << k;
    EXPECT_LE(cylinder[k + 3], sample[k + 3] + 1e-9) << "Define Cylinder, axis " << k;
  }
  EXPECT_NEAR(cylinder[2], sample[2], 1e-9) << "the cylinder stands on the sample stock's floor";
  EXPECT_NEAR(cylinder[5], sample[5], 1e-9) << "the cylinder reaches the sample stock's top";
  def_reset_state();
}

}  // namespace sample_stock_places_test
