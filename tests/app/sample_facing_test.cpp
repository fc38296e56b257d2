// The sample job's facing and the facing sample in the program's own window on a copy of the bundled
// samples: the face mill's two passes, and the end mill's ten, take the whole top of the 100 x 60
// part down, with no band left standing between or beside them. The stock before and after is read back from the works the macro saves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "gui_test_support.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace sample_facing_test {

namespace {

namespace fs = std::filesystem;

// The top of every vertical dexel line of a saved work that holds material.
std::vector<double> tops_of(const std::string& path) {
  WorkModel w;
  std::vector<double> tops;
  if (workfile_load(w, path, 1.0, 0) != 1) return tops;
  for (int64_t cell = 0; cell < static_cast<int64_t>(w.nx) * w.ny; ++cell) {
    const double* p = work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z);
    if (w.z_counts[cell] >= 2) tops.push_back(p[w.z_counts[cell] - 1]);
  }
  work_free(w);
  return tops;
}

// Runs the program in the window on the settings' stock, saving the work before and after, and
// holds the top to be taken down everywhere, all at one height.
void expect_whole_top_faced(const std::string& program, const std::string& artifact) {
  const bool screenshot = gui_test::on_xcb();
  // The selection keeps the stock as it is (none): the run defines the settings' stock, and UNDO
  // takes the work back to it after the cut's save.
  std::ofstream("facing.mac") << "SELECT_NCDATA " << program << "\nCUT(REAL)\n"
                              << (screenshot ? "SAVE_IMAGE facing.png\n" : "")
                              << "SAVE_WORK after.dme\nUNDO\nSAVE_WORK before.dme\nEXIT\n";
  const int status = std::system((std::string("'" ZORVEK_EXE "'") + " zorvek.ini facing.mac > out.txt 2> err.txt").c_str());
  std::ifstream out_file("out.txt"), err_file("err.txt");
  const std::string out((std::istreambuf_iterator<char>(out_file)), std::istreambuf_iterator<char>());
  const std::string err((std::istreambuf_iterator<char>(err_file)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
  EXPECT_NE(out.find("finished without alarm"), std::string::npos) << out;
  if (screenshot) {
    std::error_code ec;
    fs::create_directories(ZORVEK_ARTIFACT_DIR);
    fs::copy_file("facing.png", fs::path(ZORVEK_ARTIFACT_DIR) / artifact, fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
  }
  const std::vector<double> before = tops_of("before.dme"), after = tops_of("after.dme");
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before.size(), after.size());
  // A flat block before; after the facing every line stands lower, all at one height.
  const auto [low0, high0] = std::minmax_element(before.begin(), before.end());
  ASSERT_NEAR(*low0, *high0, 1e-9);
  size_t untouched = 0;
  for (size_t i = 0; i < after.size(); ++i) untouched += after[i] >= before[i] - 1e-9;
  EXPECT_EQ(untouched, 0u) << "lines of the top left unfaced, of " << after.size();
  const auto [low, high] = std::minmax_element(after.begin(), after.end());
  EXPECT_NEAR(*low, *high, 1e-9) << "the faced top is not flat";
}

}  // namespace

TEST(SampleFacing, TheFaceMillTakesTheWholeTopDown) {
  SampleFolder folder;
  folder.draw_every(50);  // the faced top is read after the run
  // The facing of the sample job: its blocks up to the first tool change after it.
  {
    std::ifstream job("job_default.nc");
    std::ofstream nc("facing.nc");
    for (std::string line; std::getline(job, line);) {
      if (line.rfind("N100", 0) == 0) break;
      nc << line << "\n";
    }
    nc << "N360 G0 Z50.\nN370 M30\n%\n";
  }
  expect_whole_top_faced("facing.nc", "sample_facing.png");
}

// The facing sample of the default dialect: the end mill's passes face the whole top.
TEST(SampleFacing, TheDefaultFacingSampleTakesTheWholeTopDown) {
  SampleFolder folder;
  folder.draw_every(50);  // the faced top is read after the run
  expect_whole_top_faced("face_default.nc", "sample_face_default.png");
}

}  // namespace sample_facing_test
