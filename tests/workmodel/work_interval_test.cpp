#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "workmodel/work_model.h"

namespace work_interval_test {


namespace {

using List = std::vector<double>;

// An entry list in buffers of DEXEL_CELL_MAX entries, attributes and values marking the old ends.
struct Cell {
  std::vector<double> p = std::vector<double>(DEXEL_CELL_MAX);
  std::vector<uint8_t> a = std::vector<uint8_t>(DEXEL_CELL_MAX);
  std::vector<int32_t> v = std::vector<int32_t>(DEXEL_CELL_MAX);
  int32_t n = 0;
  explicit Cell(const List& list) {
    for (size_t k = 0; k < list.size(); ++k) {
      p[k] = list[k];
      a[k] = 0x70;
      v[k] = 7;
    }
    n = static_cast<int32_t>(list.size());
  }
  List list() const { return List(p.begin(), p.begin() + n); }
};

struct Recorded {
  double volume = 0.0;
  std::vector<double> removed = std::vector<double>(DEXEL_CELL_MAX);
  int32_t removed_count = -1;
  List pieces() const { return List(removed.begin(), removed.begin() + removed_count); }
};

const uint8_t kNewAttributes[2] = {0x31, 0x50};
const int32_t kNewValues[2] = {-12, 34};

int32_t cut_recorded(Cell& c, Recorded& r, double lo, double hi, double pitch = 1.0, double origin = 0.0,
                     double area = 0.5) {
  return work_cut_interval_recorded(c.p.data(), c.a.data(), c.v.data(), c.n, pitch, origin, area, r.volume,
                                    r.removed.data(), r.removed_count, lo, hi, kNewAttributes, kNewValues);
}

// Reference subtraction: every segment keeps what lies below lo and what lies above hi.
List reference_subtract(const List& list, double lo, double hi) {
  List out;
  for (size_t k = 0; k + 1 < list.size(); k += 2) {
    const double s = list[k], e = list[k + 1];
    if (hi <= s || lo >= e) {
      out.push_back(s);
      out.push_back(e);
      continue;
    }
    if (s < lo) {
      out.push_back(s);
      out.push_back(lo);
    }
    if (hi < e) {
      out.push_back(hi);
      out.push_back(e);
    }
  }
  return out;
}

// Reference union: sort all intervals by start and merge those that overlap or touch.
List reference_union(const List& list, double lo, double hi) {
  std::vector<std::pair<double, double>> spans;
  for (size_t k = 0; k + 1 < list.size(); k += 2) spans.emplace_back(list[k], list[k + 1]);
  spans.emplace_back(lo, hi);
  std::sort(spans.begin(), spans.end());
  List out;
  for (auto [s, e] : spans) {
    if (!out.empty() && s <= out.back())
      out.back() = std::max(out.back(), e);
    else {
      out.push_back(s);
      out.push_back(e);
    }
  }
  return out;
}

}  // namespace

TEST(WorkInterval, TouchingIntervalsDoNotCutButDoUnite) {
  for (auto [lo, hi] : {std::pair{10.0, 12.0}, std::pair{-2.0, 0.0}}) {
    Cell c({0, 10});
    EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, lo, hi), 0);
    EXPECT_EQ(c.list(), (List{0, 10}));
    Recorded r;
    EXPECT_EQ(cut_recorded(c, r, lo, hi), 0);
    EXPECT_EQ(r.removed_count, 0);
    EXPECT_EQ(r.volume, 0.0);
  }
  List plain = {0, 10, 0, 0};
  int32_t n = 2;
  EXPECT_EQ(work_union_interval(plain.data(), n, 10, 12), 1);
  EXPECT_EQ(List(plain.begin(), plain.begin() + n), (List{0, 12}));
}

TEST(WorkInterval, CoveredSegmentIsRemovedAndRecorded) {
  Cell c({0, 10});
  EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, 0, 10), 1);
  EXPECT_EQ(c.n, 0);
  Cell d({0, 10});
  Recorded r;
  EXPECT_EQ(cut_recorded(d, r, 0, 10, 1.0, 0.0, 0.25), 1);
  EXPECT_EQ(d.n, 0);
  EXPECT_EQ(r.pieces(), (List{0, 10}));
  EXPECT_DOUBLE_EQ(r.volume, 2.5);
}

TEST(WorkInterval, SplitGivesNewEndsTheirAttributesAndValues) {
  Cell c({0, 10});
  EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, 3, 4), 1);
  EXPECT_EQ(c.list(), (List{0, 3, 4, 10}));
  EXPECT_EQ((std::vector<int>{c.a[0], c.a[1], c.a[2], c.a[3]}), (std::vector<int>{0x70, 0, 0, 0x70}));
  EXPECT_EQ((std::vector<int>{c.v[0], c.v[1], c.v[2], c.v[3]}), (std::vector<int>{7, 0, 0, 7}));

  Cell d({0, 10});
  Recorded r;
  r.volume = 1.0;  // the sum accumulates
  EXPECT_EQ(cut_recorded(d, r, 3, 4, 0.5), 1);  // longer than the pitch: a plain split
  EXPECT_EQ(d.list(), (List{0, 3, 4, 10}));
  EXPECT_EQ((std::vector<int>{d.a[1], d.a[2]}), (std::vector<int>{0x31, 0x50}));
  EXPECT_EQ((std::vector<int>{d.v[1], d.v[2]}), (std::vector<int>{-12, 34}));
  EXPECT_EQ(r.pieces(), (List{3, 4}));
  EXPECT_DOUBLE_EQ(r.volume, 1.5);
}

TEST(WorkInterval, ThinLayerRuleAndItsPlainSplitCounterExamples) {
  struct Case {
    List segment;
    double lo, hi;
    List after;
    List pieces;
    double volume;  // with area 1
  };
  const Case cases[] = {
      // The top 2.5 lies in the cut's layer 2..3: the remainder goes with the cut.
      {{0, 2.5}, 2.2, 2.4, {0, 2.2}, {2.2, 2.5}, 0.2},
      // The bottom 2.1 lies in the cut's layer: the segment starts at the cut's top.
      {{2.1, 5}, 2.3, 2.6, {2.6, 5}, {2.1, 2.6}, 0.3},
      // Longer than the pitch: plain split.
      {{0, 10}, 2.5, 3.6, {0, 2.5, 3.6, 10}, {2.5, 3.6}, 1.1},
      // Shorter than the pitch but across the layer boundary 3: plain split.
      {{0, 10}, 2.5, 3.2, {0, 2.5, 3.2, 10}, {2.5, 3.2}, 0.7},
      // Within one layer, but neither end of the segment lies in it: plain split.
      {{0, 10}, 2.2, 2.4, {0, 2.2, 2.4, 10}, {2.2, 2.4}, 0.2},
  };
  for (const Case& k : cases) {
    Cell c(k.segment);
    Recorded r;
    EXPECT_EQ(cut_recorded(c, r, k.lo, k.hi, 1.0, 0.0, 1.0), 1);
    ASSERT_EQ(c.n, static_cast<int32_t>(k.after.size())) << k.lo << " " << k.hi;
    for (size_t e = 0; e < k.after.size(); ++e) EXPECT_DOUBLE_EQ(c.p[e], k.after[e]);
    ASSERT_EQ(r.removed_count, static_cast<int32_t>(k.pieces.size()));
    for (size_t e = 0; e < k.pieces.size(); ++e) EXPECT_DOUBLE_EQ(r.removed[e], k.pieces[e]);
    EXPECT_NEAR(r.volume, k.volume, 1e-12);
  }
  // The thin-layer end carries the new-end data: top end of the first case, bottom of the second.
  Cell top({0, 2.5});
  Recorded r;
  cut_recorded(top, r, 2.2, 2.4);
  EXPECT_EQ(top.a[1], 0x31);
  EXPECT_EQ(top.v[1], -12);
  Cell bottom({2.1, 5});
  cut_recorded(bottom, r, 2.3, 2.6);
  EXPECT_EQ(bottom.a[0], 0x50);
  EXPECT_EQ(bottom.v[0], 34);
  EXPECT_EQ(bottom.a[1], 0x70);
  // The layers count from the origin: shifted by 0.5 the first case's top no longer shares the layer.
  Cell shifted({0, 2.5});
  cut_recorded(shifted, r, 2.2, 2.4, 1.0, 0.5);
  EXPECT_EQ(shifted.list(), (List{0, 2.2, 2.4, 2.5}));
}

TEST(WorkInterval, CutAcrossSeveralSegments) {
  Cell c({0, 2, 3, 5, 6, 8, 9, 10});
  Recorded r;
  EXPECT_EQ(cut_recorded(c, r, 1, 7, 1.0, 0.0, 2.0), 1);
  EXPECT_EQ(c.list(), (List{0, 1, 7, 8, 9, 10}));
  EXPECT_EQ(r.pieces(), (List{1, 2, 3, 5, 6, 7}));
  EXPECT_DOUBLE_EQ(r.volume, 8.0);
  EXPECT_EQ((std::vector<int>{c.a[0], c.a[1], c.a[2], c.a[3], c.a[4]}),
            (std::vector<int>{0x70, 0x31, 0x50, 0x70, 0x70}));
  EXPECT_EQ(c.v[1], -12);
  EXPECT_EQ(c.v[2], 34);
}

TEST(WorkInterval, EmptyOrReversedIntervalsChangeNothing) {
  const double nan = std::nan("");
  for (auto [lo, hi] : {std::pair{5.0, 5.0}, std::pair{6.0, 4.0}, std::pair{nan, 4.0}, std::pair{1.0, nan}}) {
    Cell c({0, 10});
    EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, lo, hi), 0);
    EXPECT_EQ(c.list(), (List{0, 10}));
    Recorded r;
    EXPECT_EQ(cut_recorded(c, r, lo, hi), 0);
    EXPECT_EQ(r.removed_count, 0);
    int32_t n = 2;
    EXPECT_EQ(work_union_interval(c.p.data(), n, lo, hi), 0);
    EXPECT_EQ(work_subtract_interval_plain(c.p.data(), n, lo, hi), 0);
    EXPECT_EQ(n, 2);
  }
}

TEST(WorkInterval, UnionCases) {
  struct Case {
    List list;
    double lo, hi;
    List after;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 5, 8, 9, 10}, 4, 6, {0, 1, 2, 3, 4, 8, 9, 10}},
      {{}, 1, 2, {1, 2}},
      {{5, 6}, 1, 2, {1, 2, 5, 6}},
      {{5, 6}, 7, 9, {5, 6, 7, 9}},
      {{5, 6}, 1, 5, {1, 6}},
      {{0, 1, 5, 6}, 2, 3, {0, 1, 2, 3, 5, 6}},
      {{0, 1, 2, 3, 4, 5, 8, 9}, 0.5, 4, {0, 5, 8, 9}},
      {{0, 1, 2, 3}, -1, 10, {-1, 10}},
      {{0, 4}, 1, 2, {0, 4}},
  };
  for (const Case& k : cases) {
    List buf = k.list;
    buf.resize(k.list.size() + 2);
    int32_t n = static_cast<int32_t>(k.list.size());
    work_union_interval(buf.data(), n, k.lo, k.hi);
    EXPECT_EQ(List(buf.begin(), buf.begin() + n), k.after) << k.lo << " " << k.hi;
  }
}

// Random lists with whole-number ends against the simple reference methods.
TEST(WorkInterval, AgreesWithReferenceSetOperations) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coordinate(0, 40);
  for (int trial = 0; trial < 3000; ++trial) {
    List list;
    double at = coordinate(rng) % 5;
    const int segments = coordinate(rng) % 6;
    for (int s = 0; s < segments; ++s) {
      list.push_back(at);
      at += 1 + coordinate(rng) % 4;
      list.push_back(at);
      at += 1 + coordinate(rng) % 4;  // gaps of at least 1: no touching segments in a valid list
    }
    double lo = coordinate(rng), hi = coordinate(rng);
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) hi += 1;

    Cell c(list);
    work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, lo, hi);
    EXPECT_EQ(c.list(), reference_subtract(list, lo, hi));

    List plain = list;
    plain.resize(list.size() + 2);
    int32_t n = static_cast<int32_t>(list.size());
    work_subtract_interval_plain(plain.data(), n, lo, hi);
    EXPECT_EQ(List(plain.begin(), plain.begin() + n), reference_subtract(list, lo, hi));

    plain = list;
    plain.resize(list.size() + 2);
    n = static_cast<int32_t>(list.size());
    work_union_interval(plain.data(), n, lo, hi);
    EXPECT_EQ(List(plain.begin(), plain.begin() + n), reference_union(list, lo, hi));

    // Recorded with a pitch far below every cut: the removed length equals the lost solid length.
    Cell d(list);
    Recorded r;
    cut_recorded(d, r, lo, hi, 1e-3, 0.0, 1.0);
    double before = 0, after = 0;
    for (size_t k = 0; k + 1 < list.size(); k += 2) before += list[k + 1] - list[k];
    for (int32_t k = 0; k + 1 < d.n; k += 2) after += d.p[k + 1] - d.p[k];
    EXPECT_DOUBLE_EQ(r.volume, before - after);
  }
}

// A split that would pass the buffer's room keeps the material and reports it.
TEST(WorkInterval, SplitBeyondTheRoomIsRefused) {
  // In place in an 8-slot buffer: the first split fits, the second does not.
  constexpr int32_t room = 8;
  Cell c({0, 10, 20, 30, 40, 50});
  EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, 2, 3, room), 1);
  EXPECT_EQ(c.n, 8);
  EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, 42, 43, room),
            WORK_CELL_NO_ROOM);
  EXPECT_EQ(c.list(), (List{0, 2, 3, 10, 20, 30, 40, 50}));
  // Shrinking cuts still work at full room.
  EXPECT_EQ(work_cut_interval(c.p.data(), c.a.data(), c.v.data(), c.n, 45, 60, room), 1);
  EXPECT_EQ(c.list(), (List{0, 2, 3, 10, 20, 30, 40, 45}));
  Recorded r;
  const uint8_t attrs[2] = {0, 0};
  const int32_t vals[2] = {0, 0};
  EXPECT_EQ(work_cut_interval_recorded(c.p.data(), c.a.data(), c.v.data(), c.n, 1.0, 0.0, 1.0, r.volume,
                                       r.removed.data(), r.removed_count, 24, 26, attrs, vals, room),
            WORK_CELL_NO_ROOM);
  EXPECT_EQ(r.removed_count, 0);
  EXPECT_EQ(r.volume, 0.0);

  // A full scratch list of DEXEL_CELL_MAX entries in buffers of exactly that size.
  List full;
  for (int k = 0; k < DEXEL_CELL_MAX; ++k) full.push_back(3.0 * k);
  Cell big(full);
  EXPECT_EQ(work_cut_interval(big.p.data(), big.a.data(), big.v.data(), big.n, 1003.2, 1003.4), WORK_CELL_NO_ROOM);
  EXPECT_EQ(big.n, DEXEL_CELL_MAX);
  EXPECT_EQ(cut_recorded(big, r, 1003.2, 1003.4, 0.1), WORK_CELL_NO_ROOM);
  int32_t n = DEXEL_CELL_MAX;
  EXPECT_EQ(work_union_interval(big.p.data(), n, 4, 5), WORK_CELL_NO_ROOM);
  EXPECT_EQ(work_union_interval(big.p.data(), n, 1e9, 1e9 + 1), WORK_CELL_NO_ROOM);
  EXPECT_EQ(work_subtract_interval_plain(big.p.data(), n, 0.5, 0.7), WORK_CELL_NO_ROOM);
  EXPECT_EQ(n, DEXEL_CELL_MAX);
  // Merging into a full list needs no room.
  EXPECT_EQ(work_union_interval(big.p.data(), n, 2, 7), 1);
  EXPECT_EQ(n, DEXEL_CELL_MAX - 2);
}

namespace {

// Reference for the recorded cut, built as a new list segment by segment from the rules: what stays
// below lo and above hi, the pieces taken, and the thin-layer rule for a cut inside one segment.
struct RefEntry {
  double p;
  int a;
  int v;
};

// Returns whether the thin-layer rule applied.
bool reference_recorded(std::vector<RefEntry>& list, double lo, double hi, double pitch, double origin, double area,
                        double& volume, List& removed) {
  bool thin_layer = false;
  std::vector<RefEntry> out;
  removed.clear();
  const RefEntry low{lo, kNewAttributes[0], kNewValues[0]}, high{hi, kNewAttributes[1], kNewValues[1]};
  for (size_t k = 0; k + 1 < list.size(); k += 2) {
    const RefEntry s = list[k], e = list[k + 1];
    const bool untouched = hi <= s.p || lo >= e.p;
    const bool inside = !untouched && lo > s.p && hi < e.p;
    if (untouched) {
      out.insert(out.end(), {s, e});
    } else if (inside) {
      // The layer of the cut, counted from the origin, and the layers of the segment's ends.
      const double below = std::trunc((lo - origin) / pitch), above = std::ceil((hi - origin) / pitch);
      const bool one_layer = pitch > hi - lo && below + 1 == above;
      if (one_layer && std::trunc((e.p - origin) / pitch) == below) {
        out.insert(out.end(), {s, low});
        removed.insert(removed.end(), {lo, e.p});
        thin_layer = true;
      } else if (one_layer && std::ceil((s.p - origin) / pitch) == above) {
        out.insert(out.end(), {high, e});
        removed.insert(removed.end(), {s.p, hi});
        thin_layer = true;
      } else {
        out.insert(out.end(), {s, low, high, e});
        removed.insert(removed.end(), {lo, hi});
      }
      volume += (hi - lo) * area;
    } else {
      const double from = std::max(lo, s.p), to = std::min(hi, e.p);
      if (s.p < lo) out.insert(out.end(), {s, low});
      if (hi < e.p) out.insert(out.end(), {high, e});
      removed.insert(removed.end(), {from, to});
      volume += (to - from) * area;
    }
  }
  list = out;
  return thin_layer;
}

}  // namespace

// Random lists, cuts, pitches and origins: lists, attributes, values, pieces and volume as the
// reference gives them, with many cuts shorter than the pitch so that the thin-layer rule is met.
TEST(WorkInterval, RecordedCutAgreesWithSegmentwiseReference) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> d(0.0, 1.0);
  int thin_layer_cases = 0;
  Cell c({});  // scratch buffers of DEXEL_CELL_MAX entries, refilled for every trial
  Recorded r;
  for (int trial = 0; trial < 20000; ++trial) {
    const double pitch = trial % 3 == 0 ? 1.0 : 0.05 + 2.0 * d(rng);
    const double origin = trial % 2 == 0 ? 0.0 : -5.0 + 10.0 * d(rng);
    std::vector<RefEntry> list;
    double at = -5.0 + 10.0 * d(rng);
    for (int s = 0; s < trial % 7; ++s) {
      const double start = at;
      at += trial % 5 == 0 ? 0.1 * d(rng) : 3.0 * d(rng);
      list.push_back({start, 2 * s + 1, 100 + s});
      list.push_back({at, 2 * s + 2, 200 + s});
      at += 0.01 + 2.0 * d(rng);
    }
    const double lo = -6.0 + (at + 12.0) * d(rng);
    const double hi = lo + (trial % 4 == 0 ? pitch * d(rng) : 4.0 * d(rng));
    std::vector<RefEntry> expected = list;
    double expected_volume = 0.0;
    List expected_removed;
    if (reference_recorded(expected, lo, hi, pitch, origin, 0.7, expected_volume, expected_removed))
      ++thin_layer_cases;

    c.n = static_cast<int32_t>(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
      c.p[k] = list[k].p;
      c.a[k] = static_cast<uint8_t>(list[k].a);
      c.v[k] = list[k].v;
    }
    r.volume = 0.0;
    cut_recorded(c, r, lo, hi, pitch, origin, 0.7);
    ASSERT_EQ(c.n, static_cast<int32_t>(expected.size())) << trial;
    for (size_t k = 0; k < expected.size(); ++k) {
      ASSERT_EQ(c.p[k], expected[k].p) << trial << " entry " << k;
      ASSERT_EQ(c.a[k], expected[k].a) << trial << " entry " << k;
      ASSERT_EQ(c.v[k], expected[k].v) << trial << " entry " << k;
    }
    ASSERT_EQ(r.pieces(), expected_removed) << trial;
    ASSERT_NEAR(r.volume, expected_volume, 1e-12) << trial;
  }
  EXPECT_GT(thin_layer_cases, 100) << thin_layer_cases;
}

}  // namespace work_interval_test
