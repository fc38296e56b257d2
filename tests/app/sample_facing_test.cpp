// The sample job's facing in the program's own window on a copy of the bundled samples: the face
// mill's two passes take the whole top of the 100 x 60 part down, with no band left standing
// between them. The stock before and after is read back from the works the macro saves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "gui_test_support.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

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

}  // namespace

TEST(SampleFacing, TheFaceMillTakesTheWholeTopDown) {
  SampleFolder folder;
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
  const bool screenshot = gui_test::on_xcb();
  std::ofstream("facing.mac") << "SELECT_NCDATA facing.nc\nSAVE_WORK before.dme\nCUT(REAL)\n"
                              << (screenshot ? "SAVE_IMAGE facing.png\n" : "") << "SAVE_WORK after.dme\nEXIT\n";
  const int status = std::system((std::string(ZORVEK_EXE) + " zorvek.ini facing.mac > out.txt 2> err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.read("out.txt") << folder.read("err.txt");
  EXPECT_NE(folder.read("out.txt").find("finished without alarm"), std::string::npos) << folder.read("out.txt");
  if (screenshot) {
    std::error_code ec;
    fs::create_directories(ZORVEK_ARTIFACT_DIR);
    fs::copy_file("facing.png", fs::path(ZORVEK_ARTIFACT_DIR) / "sample_facing.png", fs::copy_options::overwrite_existing, ec);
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
