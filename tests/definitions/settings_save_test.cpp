/*
 * Checks how stock values are turned into text and how the current settings are written back into
 * an ini file. The file tests put an ini in a temporary directory, load it with read_settings,
 * change the global settings and call cfg_save_settings. They then check the keys on disk or load
 * the file a second time. Settings, window provider and monitor count are globals shared by the
 * tests, so each change has to be undone before the next test relies on defaults.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/window_placement.h"

namespace settings_save_test {

namespace {

// Packs red into the lowest byte, so rgb(1, 2, 3) is 0x030201. Nothing is masked: a component
// above 255 would spill into the next one.
int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(SettingsSave, StockNumberFormat) {
  struct Case {
    double value;
    const char* text;
  };
  // Fractions stop at six decimals and trailing zeros go, as 1/3 and 30.25 show. A nonzero value
  // too small for six decimals keeps its point ("0."), while exact zero and negative zero both
  // give a plain "0".
  const std::vector<Case> cases = {
      {0, "0"},          {-12.5, "-12.5"},     {30.25, "30.25"},    {100, "100"},     {0.0000001, "0."},
      {-0.0, "0"},       {1.0 / 3.0, "0.333333"}, {2147483647.0, "2147483647"}, {1e12 + 0.5, "1000000000000.5"},
      {-7.125, "-7.125"},
  };
  for (const Case& c : cases) EXPECT_EQ(cfg_format_stock_number(c.value), c.text) << c.value;
}

// Very large stock numbers are written in full: the text reads back as the same value.
TEST(SettingsSave, LargeStockNumbersAreNotCut) {
  for (double v : {1e70, -3.5e40, 4.25e15, 1e300}) {
    const std::string text = cfg_format_stock_number(v);
    // The comparison is exact, so losing even one significant digit fails. Only the value read
    // back counts, not the notation.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
}

TEST(SettingsSave, StockValueTexts) {
  // The first two expectations spell out the defaults, so they hold only straight after a reset.
  cfg_reset_settings();
  std::string out;
  EXPECT_EQ(cfg_format_block_placement(out), "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)");
  EXPECT_EQ(cfg_format_cylinder_stock(out), "X(-80,0,0,80,100,40)");
  stock_min_corner[0] = 0; stock_min_corner[1] = -12.5; stock_min_corner[2] = 2.5;
  stock_max_corner[0] = 80; stock_max_corner[1] = 60; stock_max_corner[2] = 30.25;
  EXPECT_EQ(cfg_format_block_size(out), "(0,-12.5,2.5,80,60,30.25)");
  // Side 0 gives CENTER in every entry, and side 1 gives RIGHT, BACK or TOP depending on the
  // entry. The two rounds alternate 1,0,1 and 0,1,0, so each entry is seen with both values.
  block_stock_placement[0].side = 1;
  block_stock_placement[1].side = 0;
  block_stock_placement[2].side = 1;
  EXPECT_EQ(cfg_format_block_placement(out), "(RIGHT,100,0,0,CENTER,200,0,0,TOP,50,0,0)");
  block_stock_placement[0].side = 0;
  block_stock_placement[1].side = 1;
  block_stock_placement[2].side = 0;
  EXPECT_EQ(cfg_format_block_placement(out), "(CENTER,100,0,0,BACK,200,0,0,CENTER,50,0,0)");
  cylinder_stock_axis = 2;
  EXPECT_EQ(cfg_format_cylinder_stock(out), "Z(-80,0,0,80,100,40)");
  // This test has no fixture to clean up after it, so it resets the changed globals itself.
  cfg_reset_settings();
}

// A stand-in window system for the placement queries.
PlatWindowPlacement fake_placement{};
// Copies fake_placement at the moment of the call, so a test may fill it after installing the
// provider. The window pointer is ignored, which is why the address of a local int will do as a
// window.
int32_t fake_provider(void*, PlatWindowPlacement& placement) {
  placement = fake_placement;
  return 1;
}

// Puts back the provider and the monitor count before the base class cleans up. Otherwise the fake
// window would still answer in later tests.
class SettingsSaveFile : public SettingsTempDir {
 protected:
  void TearDown() override {
    plat_set_window_placement_provider(nullptr);
    plat_set_monitor_count(1);
    SettingsTempDir::TearDown();
  }
};

// Mixes keys that a save rewrites with comments, UNDO and a foreign section that must survive. The
// colour keys in [Save] are switches, while those in [Define] hold the colours themselves. X, Y,
// HEIGHT and WIDE differ from the fake window's values, so a rewrite shows.
const char* kOriginal =
    "; our cell settings\n"
    "[Save]\n"
    "DISPLAY=1\n"
    "X=11\n"
    "Y=12\n"
    "HEIGHT=13\n"
    "WIDE=14\n"
    "SHOW=1\n"
    "SCREENS=1\n"
    "WORK COLOR=0\n"
    "TOOL COLOR=2\n"
    "MACHINE COLOR=1\n"
    "LINE COLOR=2\n"
    "BACKGROUND=1\n"
    "\n"
    "[Define]\n"
    "; colours kept by hand\n"
    "WORK COLOR=(1,2,3)10\n"
    "TOOL-TOP COLOR=(4,5,6)\n"
    "UNDO=3\n"
    "WORK ALPHA=0.9\n"
    "\n"
    "[Other]\n"
    "KEEP=me\n";

TEST_F(SettingsSaveFile, WritesOnlyTheListedKeys) {
  write("zorvek.ini", kOriginal);
  int window = 0;
  plat_set_window_placement_provider(fake_provider);
  plat_set_monitor_count(2);
  // The numbers are edges, not sizes: WIDE becomes 900 - 100 = 800 and HEIGHT 650 - 50 = 600.
  fake_placement = PlatWindowPlacement{1, 100, 50, 900, 650, 0};
  read_settings("zorvek.ini");
  // Set after loading, so that memory and file disagree. The work and tool colours must then stay
  // as the file has them, and the others must take these values.
  applied_colours[COLOUR_WORK] = rgb(200, 100, 50);
  applied_colours[COLOUR_TOOL_TOP] = rgb(9, 9, 9);
  applied_colours[COLOUR_HEAD] = rgb(70, 80, 90);
  applied_colours[COLOUR_TOP_PATH] = rgb(1, 0, 0);
  applied_colours[COLOUR_BACKGROUND] = rgb(0, 0, 1);
  top_path_colour_mode = 0;
  machine_alpha = 1.0f;
  stock_max_corner[2] = 30.25;
  command_bar_visible = 1;
  ASSERT_EQ(cfg_save_settings(&window), 1);

  PlatProfile p;
  ASSERT_EQ(plat_profile_load(path("zorvek.ini"), p), 1);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Save", "X", "100"},
      {"Save", "Y", "50"},
      {"Save", "HEIGHT", "600"},
      {"Save", "WIDE", "800"},
      {"Save", "SHOW", "1"},
      {"Save", "SCREENS", "2"},
      {"Save", "VIEW_P", "1"},
      {"Save", "VIEW_T", "0"},
      {"Save", "WORK COLOR", "0"},
      {"Save", "TOOL COLOR", "2"},
      {"Define", "WORK COLOR", "(1,2,3)10"},      // work colours not kept: untouched
      {"Define", "WORK ALPHA", "0.9"},
      {"Define", "TOOL-TOP COLOR", "(4,5,6)"},    // TOOL COLOR=2 writes no tool colours
      {"Define", "TOOL-TOP COLOR MODE", "<none>"},
      {"Define", "HEAD COLOR", "(70,80,90)"},
      {"Define", "BASIC COLOR", "(64,128,128)"},
      {"Define", "MACHINE ALPHA", "1.0"},
      {"Define", "TOOL ALPHA", "<none>"},
      {"Define", "TOP-PATH COLOR MODE", "PEN COLOR"},  // LINE COLOR=2 still writes the path colours
      {"Define", "TOP-PATH COLOR", "(1,0,0)"},
      {"Define", "CONSTRUCTION COLOR", "(255,255,0)"},
      {"Define", "BACKGROUND", "(0,0,1)"},
      {"Define", "BASE ALPHA", "<none>"},
      {"Define", "DIAMETER VALUE COLOR", "<none>"},
      {"Define", "UNDO", "3"},
      {"DMEdata", "INITIAL SIZE", "(0,0,0,100,100,30.25)"},
      {"DMEdata", "INITIAL SIZE2", "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)"},
      {"DMEdata", "CYLINDER", "X(-80,0,0,80,100,40)"},
      {"Other", "KEEP", "me"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat_profile_get_string(p, c.section, c.key, "<none>"), c.expected) << c.section << "/" << c.key;
  const std::string text = read("zorvek.ini");
  // rfind with position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("; our cell settings\n[Save]\nDISPLAY=1\n", 0), 0u);
  EXPECT_NE(text.find("; colours kept by hand\n"), std::string::npos);
  EXPECT_EQ(saved_window_width, 800);
}

TEST_F(SettingsSaveFile, MinimisedWindowKeepsThePlacement) {
  write("zorvek.ini", kOriginal);
  int window = 0;
  plat_set_window_placement_provider(fake_provider);
  // The last field marks the window as minimised. Its position must not reach the file, so X stays
  // 11 instead of becoming 100.
  fake_placement = PlatWindowPlacement{2, 100, 50, 900, 650, 1};
  read_settings("zorvek.ini");
  ASSERT_EQ(cfg_save_settings(&window), 1);
  PlatProfile p;
  plat_profile_load(path("zorvek.ini"), p);
  EXPECT_EQ(plat_profile_get_string(p, "Save", "DISPLAY", ""), "1");
  EXPECT_EQ(plat_profile_get_string(p, "Save", "X", ""), "11");
  EXPECT_EQ(plat_profile_get_string(p, "Save", "SHOW", ""), "1");
  EXPECT_EQ(plat_profile_get_string(p, "Save", "SCREENS", ""), "1");
}

TEST_F(SettingsSaveFile, DisplayZeroWritesNoPlacementAndColoursOnSwitchOne) {
  // The file has no WORK COLOR or LINE COLOR switch, yet WORK ALPHA and PEN15 COLOR are expected
  // below: a missing switch does not hold those values back.
  write("zorvek.ini", "[Save]\nDISPLAY=0\nX=11\nTOOL COLOR=1\n");
  int window = 0;
  plat_set_window_placement_provider(fake_provider);
  fake_placement = PlatWindowPlacement{1, 100, 50, 900, 650, 0};
  read_settings("zorvek.ini");
  EXPECT_EQ(restore_window_placement, 0);
  work_alpha = 0.5f;
  tool_alpha = 1.0f;
  tool_top_colour_mode = 1;
  ASSERT_EQ(cfg_save_settings(&window), 1);
  PlatProfile p;
  plat_profile_load(path("zorvek.ini"), p);
  EXPECT_EQ(plat_profile_get_string(p, "Save", "X", ""), "11");
  EXPECT_EQ(plat_profile_get_string(p, "Save", "WIDE", "<none>"), "<none>");
  EXPECT_EQ(plat_profile_get_string(p, "Define", "TOOL-TOP COLOR MODE", ""), "SPECIFIED");
  EXPECT_EQ(plat_profile_get_string(p, "Define", "TOOL ALPHA", ""), "1.0");
  EXPECT_EQ(plat_profile_get_string(p, "Define", "WORK ALPHA", ""), "0.5");
  EXPECT_EQ(plat_profile_get_string(p, "Define", "PEN15 COLOR", ""), "(127,0,63)");
}

TEST_F(SettingsSaveFile, WrittenFileReadsBackTheSameState) {
  write("zorvek.ini", "[DMEdata]\nCYLINDER=Y(1.5,-2,3,40.125,30,0)\n");
  read_settings("zorvek.ini");
  stock_min_corner[0] = -0.5;
  applied_colours[COLOUR_PEN1 + 4] = rgb(1, 2, 3);
  ASSERT_EQ(cfg_save_settings(nullptr), 1);
  // Without this reset the values still in memory would pass the checks even if the file were
  // wrong.
  reset_settings_state();
  read_settings("zorvek.ini");
  EXPECT_EQ(cylinder_stock_axis, 1);
  EXPECT_DOUBLE_EQ(cylinder_stock[3], 40.125);
  EXPECT_DOUBLE_EQ(stock_min_corner[0], -0.5);
  EXPECT_EQ(applied_colours[COLOUR_PEN1 + 4], rgb(1, 2, 3));
}

// The two flag digits of the work and pen colours survive the write-back at exit.
TEST_F(SettingsSaveFile, ColourFlagDigitsSurviveTheWriteBack) {
  write("zorvek.ini",
        "[Define]\nWORK COLOR=(1,2,3)0\nPEN3 COLOR=(4,5,6)10\nPEN4 COLOR=(7,8,9)00\nPEN5 COLOR=(1,1,1)11\n");
  read_settings("zorvek.ini");
  ASSERT_EQ(cfg_save_settings(nullptr), 1);
  reset_settings_state();
  read_settings("zorvek.ini");
  // Index 0 is the work colour and index n is pen n. A missing digit counts as 1: "(1,2,3)0" gives
  // 0 and 1, and pen 6, absent from the file, gives 1 and 1.
  struct Case {
    int32_t index, first, second;
  } cases[] = {{0, 0, 1}, {3, 1, 0}, {4, 0, 0}, {5, 1, 1}, {6, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(pen_colour_flags[0][c.index], c.first) << c.index;
    EXPECT_EQ(pen_colour_flags[1][c.index], c.second) << c.index;
  }
  // Colours count from COLOUR_PEN1, so pen 4 is at offset 3 here but at index 4 in the flags.
  EXPECT_EQ(applied_colours[COLOUR_PEN1 + 3], rgb(7, 8, 9));
  PlatProfile p;
  plat_profile_load(path("zorvek.ini"), p);
  EXPECT_EQ(plat_profile_get_string(p, "Define", "PEN5 COLOR", ""), "(1,1,1)");   // default flags: no digits
  EXPECT_EQ(plat_profile_get_string(p, "Define", "PEN3 COLOR", ""), "(4,5,6)10");
}

TEST_F(SettingsSaveFile, FileFoundUnderAnotherCaseIsRewrittenInPlace) {
  write("ZORVEK.INI", "[Define]\nMAX MAGAZINE=40\n");
  read_settings("zorvek.ini");
  EXPECT_EQ(max_magazine, 40);
  ASSERT_EQ(cfg_save_settings(nullptr), 1);
  // Needs a case-sensitive file system; elsewhere this name would also find ZORVEK.INI.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "zorvek.ini"));
  EXPECT_NE(read("ZORVEK.INI").find("MAX MAGAZINE=40"), std::string::npos);
  EXPECT_NE(read("ZORVEK.INI").find("CYLINDER=X(-80,0,0,80,100,40)"), std::string::npos);
}

TEST_F(SettingsSaveFile, UnwritableTargetKeepsTheOriginalAndReports) {
  // A directory that is not empty stands where the file should go, so it cannot be overwritten or
  // replaced by a rename, whatever the user's rights.
  std::filesystem::create_directories(dir_ / "ro.ini" / "x");
  ini_path = path("ro.ini");
  EXPECT_LT(cfg_save_settings(nullptr), 0);
  EXPECT_EQ(plat_message_count(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "ro.ini" / "x"));
}

TEST_F(SettingsSaveFile, UnreadableSettingsFileIsNotReplaced) {
  write("zorvek.ini", kOriginal);
  namespace fs = std::filesystem;
  fs::permissions(dir_ / "zorvek.ini", fs::perms::none);
  // Some users, such as root, can read the file despite its permissions. The test would then prove
  // nothing, so it restores them and skips.
  std::ifstream probe(dir_ / "zorvek.ini");
  if (probe.good()) {
    fs::permissions(dir_ / "zorvek.ini", fs::perms::owner_read | fs::perms::owner_write);
    GTEST_SKIP() << "file permissions are not enforced for this user";
  }
  ini_path = path("zorvek.ini");
  EXPECT_LT(cfg_save_settings(nullptr), 0);
  EXPECT_EQ(plat_message_count(), 1);
  // The file must be readable again before its text can be compared. The full comparison matters
  // because a rename could replace a file that cannot be read.
  fs::permissions(dir_ / "zorvek.ini", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read("zorvek.ini"), kOriginal);
}

}  // namespace

}  // namespace settings_save_test
