// A work the memory cannot hold is refused before anything of it is allocated, saying what it
// would need; works that fit are made as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/platform.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

namespace work_size_test {

namespace {

class WorkSize : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    plat_reset();
    work_models[0].level_count = 2;
  }
  void TearDown() override { work_model_reset(); }
};

}  // namespace

// Far boxes, drawn from a seed (a cut at X1e6 .. X1e12, as a stray digit puts it): each is refused
// with the allocator set to fail its first request, so a refusal that allocated anything would
// come back as an allocation failure instead; the refusal names the box's lines, and the bytes it
// would need are at least its inline entries of every level. Near boxes are made.
TEST_F(WorkSize, FarBoxesAreRefusedBeforeAnyAllocation) {
  uint64_t state = 105107;
  auto uniform = [&state](double lo, double hi) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * double(state >> 11) / double(1ULL << 53);
  };
  const double room = work_memory_room();
  ASSERT_GT(room, 0.0);
  for (int32_t i = 0; i < 40; ++i) {
    const double far = std::pow(10.0, uniform(6.0, 12.0));
    const double pitch = uniform(0.2, 2.0);
    const double box[6] = {-5.0, 0.0, -12.0, far, uniform(5.0, 60.0), uniform(-1.0, 3.0)};
    const double lines[3] = {std::ceil((box[3] - box[0]) / pitch) + 1.0, std::ceil((box[4] - box[1]) / pitch) + 1.0,
                             std::ceil((box[5] - box[2]) / pitch) + 1.0};
    const double inline_bytes = 2.0 * (lines[0] * lines[1] + lines[0] * lines[2]) * (4 + 13 * DEXEL_INLINE_CAPACITY);
    if (inline_bytes <= room && lines[0] <= 2147483647.0) continue;  // a box this machine can hold
    WorkModel& w = work_models[0];
    work_alloc_failure_countdown = 0;
    EXPECT_EQ(work_create_box(w, box, pitch), WORK_GRID_TOO_LARGE) << far << " at " << pitch;
    work_alloc_failure_countdown = -1;
    EXPECT_EQ(w.nx, 0);
    ASSERT_EQ(work_size_refusal.set, 1);
    for (int32_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(work_size_refusal.lines[k], lines[k]) << k;
    EXPECT_EQ(work_size_refusal.levels, 2);
    EXPECT_DOUBLE_EQ(work_size_refusal.pitch, pitch);
    EXPECT_GE(work_size_refusal.bytes_needed, inline_bytes);
    // Lines beyond what an axis holds need no question to the system: the room is not asked.
    if (lines[0] > 2147483647.0) {
      EXPECT_LT(work_size_refusal.room, 0.0);
    } else {
      EXPECT_LT(work_size_refusal.room, work_size_refusal.bytes_needed);
    }

    // A cylinder along the same far axis likewise, where its narrower section does not fit either.
    const double start[3] = {-5.0, 30.0, -6.0};
    const double along = std::ceil(far / pitch) + 1.0, across = 2.0 * std::ceil(6.0 / pitch) + 1.0;
    if (2.0 * (2.0 * along * across) * (4 + 13 * DEXEL_INLINE_CAPACITY) <= room && along <= 2147483647.0) continue;
    work_alloc_failure_countdown = 0;
    EXPECT_EQ(work_create_cylinder(w, start, 0, far, 6.0, 0.0, pitch), WORK_GRID_TOO_LARGE) << far;
    work_alloc_failure_countdown = -1;
    EXPECT_EQ(work_size_refusal.set, 1);
  }
  // A near box is made, and its refusal record stays empty.
  const double near[6] = {-5.0, 0.0, -12.0, 65.0, 40.0, 0.0};
  ASSERT_EQ(work_create_box(work_models[0], near, 1.0), 1);
  EXPECT_EQ(work_size_refusal.set, 0);
  EXPECT_EQ(work_models[0].nx, 71);
}

// A grid set up by hand (a work file's header) is refused by the allocation, before it allocates.
TEST_F(WorkSize, AllocationRefusesAGridTheMemoryCannotHold) {
  WorkModel& w = work_models[0];
  w.nx = 2000000;
  w.ny = 2000000;
  w.nz = 2;
  w.pitch = 1.0;
  w.level_count = 1;
  ASSERT_EQ(work_setup_grid(w), 1);
  EXPECT_EQ(work_alloc(w), WORK_GRID_TOO_LARGE);
  EXPECT_EQ(work_size_refusal.set, 1);
  EXPECT_EQ(w.level_arrays.z_counts, nullptr);
  work_free(w);
}

}  // namespace work_size_test
