// The guard of long work edits: each edit that pumps messages is started, and from inside its
// message pump the commands that change the work (the XYZ cut, the offset, the piece selection, an
// STL import) are sent; every one is refused, and the edit ends with the work it makes undisturbed.
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "stl_mesh_support.h"
#include "work_edit_test_support.h"
#include "definitions/settings.h"
#include "run/core_hooks.h"
#include "run/long_edit_guard.h"
#include "workfiles/difference_paint.h"
#include "workfiles/piece_selection.h"
#include "workfiles/stl_import.h"
#include "workfiles/work_offset.h"
#include "workfiles/xyz_cut.h"
#include "workmodel/work_model.h"

namespace long_edit_guard_test {

using namespace edit_test;

namespace {

const double IDENTITY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
const double block[6] = {0, 0, 0, 10, 10, 10};

// Flattens each entry to plain numbers so that two states compare with ==. The comparison is
// exact: one moved point or changed attribute makes them differ.
std::vector<std::vector<double>> snapshot(const WorkModel& w) {
  std::vector<std::vector<double>> out;
  for (const Entry& e : entries(w)) out.push_back({double(e.grid), e.point[0], e.point[1], e.point[2], double(e.attribute)});
  return out;
}

class LongEditGuard : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    difference_area = 1;
    difference_margin = 0.0;
    difference_clear_colours_first = 1;
    difference_emphasis_range = 0.0;
    difference_target_enabled = 0;
    difference_colour_by_pen = 0;
    // The process id keeps test processes running side by side from overwriting or deleting each
    // other's cube.
    stl_path = ::testing::TempDir() + std::to_string(getpid()) + "_" + "long_edit_guard_cube.stl";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test reads it.
    std::ofstream(stl_path, std::ios::binary) << text_stl(box_mesh({0, 0, 0}, {10, 10, 10}));
  }
  void TearDown() override {
    pump_messages_hook = saved_pump;
    std::remove(stl_path.c_str());
    EditTest::TearDown();
  }
  std::string stl_path;
  // Taken when the fixture is constructed, before a test swaps the hook, so TearDown can restore
  // it even after a failed ASSERT.
  int32_t (*saved_pump)() = pump_messages_hook;
};

// What the pump sends, and what came back.
std::vector<int32_t> answers;
int32_t pumps = 0;
// At namespace scope because the pump hook is a plain function pointer and cannot capture the
// fixture's path.
std::string stl_file;

// Runs inside the edit under test and adds four answers per call; the test judges them once the
// edit has returned. Were the cut let through, it would take the 10 mm block from z = 5 upwards,
// which the snapshot would show.
int32_t interfering_pump() {
  ++pumps;
  WorkModel& w = work_models[0];
  const double lo[3] = {-1, -1, 5}, hi[3] = {11, 11, 11};
  xyz_cut_remove_range = 1;
  answers.push_back(workedit_cut_xyz(w, lo, hi));
  answers.push_back(workedit_offset_work(w, 1.0, OFFSET_NORMAL));
  answers.push_back(workedit_select_piece(w, DexelSegmentRef{GRID_Z, 1, 1, 0, 0}, 0));
  answers.push_back(workfile_read_stl(w, stl_file, IDENTITY, 1.0, 0));
  return 0;
}
int32_t quiet_pump() { return 0; }

}  // namespace

TEST_F(LongEditGuard, CommandsSentFromTheMessagePumpOfALongEditAreRefused) {
  stl_file = stl_path;
  struct Edit {
    const char* name;
    std::function<void(WorkModel&)> setup;
    std::function<int32_t(WorkModel&)> run;
    int32_t expected;
  };
  const Edit edits[] = {
      {"offset", [&](WorkModel&) { make_work(block, 1.0); },
       [](WorkModel& w) { return workedit_offset_work(w, 1.5, OFFSET_NORMAL); }, 1},
      {"difference painting",
       [&](WorkModel&) {
         // Smaller than the block, so that work and base shape differ and there is something to
         // paint.
         const double small[6] = {0, 0, 0, 6, 6, 6};
         make_work(block, 1.0);
         make_base_shape(work(), base_shape_model, small);
       },
       [](WorkModel& w) { return workedit_paint_difference_result(w, base_shape_model); }, 1},
      {"STL import", [&](WorkModel&) {},
       [](WorkModel& w) { return workfile_read_stl(w, stl_file, IDENTITY, 1.0, 0); }, 1},
      {"piece fill",
       [&](WorkModel&) {
         make_work(block, 1.0);
         // At pitch 1 the slot empties only the Z lines at x = 5, leaving x 0 to 4 and 6 to 10 as
         // separate halves. Without it the fill from line (2, 2) would reach the whole work and
         // not return 1.
         const double lo[3] = {4.2, -1, -1}, hi[3] = {5.8, 11, 11};
         xyz_cut_remove_range = 1;
         ASSERT_EQ(workedit_cut_xyz(work(), lo, hi), 1);
       },
       [](WorkModel& w) { return workedit_select_piece(w, DexelSegmentRef{GRID_Z, 2, 2, 0, 0}, 0); }, 1},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Undisturbed first: the work the edit makes.
    pump_messages_hook = quiet_pump;
    e.setup(work());
    ASSERT_EQ(e.run(work()), e.expected);
    const auto expected = snapshot(work());
    // Freed before the model is overwritten, which would lose its buffers. Both runs must start
    // from the same state for their snapshots to be comparable.
    work_free(work());
    work() = WorkModel{};
    work().level_count = 1;
    work_free(base_shape_model);
    base_shape_model = WorkModel{};
    workedit_free_difference_reference();

    // Again, with the commands sent from inside the pump.
    answers.clear();
    pumps = 0;
    e.setup(work());
    // Set after the setup, because the piece fill's setup runs a cut of its own that has to
    // succeed.
    pump_messages_hook = interfering_pump;
    EXPECT_EQ(e.run(work()), e.expected);
    pump_messages_hook = quiet_pump;
    // Without a pump call nothing was sent and the refusals would prove nothing.
    EXPECT_GT(pumps, 0);
    ASSERT_FALSE(answers.empty());
    for (int32_t a : answers) EXPECT_EQ(a, WORKEDIT_BUSY);
    EXPECT_EQ(snapshot(work()), expected);
    EXPECT_EQ(long_edit_active(), 0);
    work_free(work());
    work() = WorkModel{};
    work().level_count = 1;
    work_free(base_shape_model);
    base_shape_model = WorkModel{};
    workedit_free_difference_reference();
  }
}

TEST_F(LongEditGuard, TheGuardIsHeldOnceAndTellsTheWindow) {
  static std::vector<int32_t> changes;
  changes.clear();
  long_edit_changed_hook = [](int32_t active) { changes.push_back(active); };
  {
    const LongEditScope outer("outer");
    EXPECT_TRUE(outer.entered());
    EXPECT_STREQ(long_edit_name(), "outer");
    // The refused scope is destroyed first. Its end must not report to the hook, or changes would
    // hold more than the single 1 and 0 expected below.
    const LongEditScope inner("inner");
    EXPECT_FALSE(inner.entered());
    long_edit_request_escape();
    EXPECT_EQ(long_edit_escape_requested(), 1);
  }
  EXPECT_EQ(long_edit_active(), 0);
  EXPECT_EQ(long_edit_escape_requested(), 0);
  // Escape outside a long edit is no request.
  long_edit_request_escape();
  EXPECT_EQ(long_edit_escape_requested(), 0);
  EXPECT_EQ(changes, (std::vector<int32_t>{1, 0}));
  long_edit_changed_hook = nullptr;
}

}  // namespace long_edit_guard_test
