/*
 * Checks how colour text becomes packed colours and flags, first through the parsers alone and
 * then through whole files written to a temporary folder. The settings and colour-file parsers
 * share most results but differ on negative channels and line ends, so the tables run both on the
 * same text. The file tests work on two global sets: a read refreshes the working set from the
 * applied one and then overlays the file's keys, and a commit carries the result back. Applied
 * values must therefore be set before the read.
 */
#include <string>
#include <vector>

#include "settings_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"

namespace colour_settings_test {

namespace {

// Red sits in the low byte, so rgb(0x30, 0x20, 0x10) is 0x102030. Nothing is masked: a channel
// outside 0 to 255 would spill into its neighbours.
int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(ColourSettings, SettingsAndColourFileConversions) {
  struct Case {
    const char* text;
    int32_t expected_settings;  // cfg_parse_settings_colour from 0x102030 (r 0x30, g 0x20, b 0x10)
    int32_t expected_file;      // cfg_parse_colour from the same start
  };
  const int32_t start = rgb(0x30, 0x20, 0x10);
  // In the first row 300 is capped to 255 and 12.9 is cut to 12 by both parsers; -5 becomes 0 in
  // settings but leaves the starting 0x20 in a colour file.
  const std::vector<Case> cases = {
      {"(300,-5,12.9)", rgb(255, 0, 12), rgb(255, 0x20, 12)},
      {"(127,127,255)", rgb(127, 127, 255), rgb(127, 127, 255)},
      {"white", 0xFFFFFF, 0xFFFFFF},
      {"White\n", rgb(0, 0, 0), 0xFFFFFF},  // the line end counts only in a colour file
      {"BLACK", 0, 0},
      {"BLACKISH", 0, 0},                  // no numbers: black
      {"(10,20)", rgb(10, 20, 0), rgb(10, 20, 0)},
      {"( 1 , 2 , 3 )", rgb(1, 2, 3), rgb(1, 2, 3)},
      {"(-1,-1,-1)", 0, start},
  };
  for (const Case& c : cases) {
    int32_t colour = start;
    cfg_parse_settings_colour(c.text, colour);
    EXPECT_EQ(colour, c.expected_settings) << c.text;
    // The first parser has overwritten colour, and channels kept by the second must come from
    // start.
    colour = start;
    cfg_parse_colour(c.text, colour);
    EXPECT_EQ(colour, c.expected_file) << c.text;
  }
}

TEST(ColourSettings, FlagDigits) {
  struct Case {
    const char* text;
    int32_t flag1, flag2;
  };
  // Digits count only directly after the bracket: "10" gives 1 and 0, a lone "0" leaves the second
  // flag at 1, and a space before "00" leaves both at 1.
  const std::vector<Case> cases = {
      {"(0,255,0)0", 0, 1},   {"(0,255,0)10", 1, 0}, {"(0,255,0)00", 0, 0}, {"(0,255,0) 00", 1, 1},
      {"(0,255,0)", 1, 1},    {"(0,255,0)1", 1, 1},  {"WHITE", 1, 1},       {"(0,255,0)2 0", 1, 1},
  };
  for (const Case& c : cases) {
    // No row expects 7, so a flag the parser fails to write shows up.
    int32_t colour = 0, f1 = 7, f2 = 7;
    cfg_parse_settings_colour_with_flags(c.text, colour, f1, f2);
    EXPECT_EQ(f1, c.flag1) << c.text;
    EXPECT_EQ(f2, c.flag2) << c.text;
    f1 = f2 = 7;
    cfg_parse_colour_with_flags(c.text, colour, f1, f2);
    EXPECT_EQ(f1, c.flag1) << c.text;
    EXPECT_EQ(f2, c.flag2) << c.text;
  }
}

TEST(ColourSettings, AlphaIsLimited) {
  EXPECT_FLOAT_EQ(cfg_clamp_alpha(-1), 0.0f);
  EXPECT_FLOAT_EQ(cfg_clamp_alpha(2), 1.0f);
  EXPECT_FLOAT_EQ(cfg_clamp_alpha(0.3), 0.3f);
  // NaN compares false with every bound, so it needs its own check.
  EXPECT_FLOAT_EQ(cfg_clamp_alpha(std::nan("")), 0.0f);
}

using ColourFile = SettingsTempDir;

TEST_F(ColourFile, FillsTheWorkingSet) {
  // Differs from the applied head colour, which makes the refresh visible.
  working_colours[COLOUR_HEAD] = rgb(9, 9, 9);
  applied_colours[COLOUR_HEAD] = rgb(1, 1, 1);
  applied_colours[COLOUR_PEN1 + 1] = rgb(2, 2, 2);
  write("my.ctc",
        "; comment line\n"
        "PEN10 COLOR (10,20,30)\n"
        "pen1 color=white\n"
        "WORK COLOR=(300,-5,12.9)01\n"
        "CUT-PATH COLOR=(5,6,7)\n"
        "BACKGROUND COLOR=(8,9,10)\r\n"
        "TOOL-TOP COLOR=BLACK\n"
        "VICE COLOR\n"
        "BASE COLOR=(1,2,3)\n"
        "PEN15 COLOR=(0,0,0)10\n");
  // Must precede the read, since the kept green comes from the applied set.
  applied_colours[COLOUR_WORK] = rgb(0, 0x44, 0);
  EXPECT_EQ(cfg_read_colour_file(path("my.ctc")), 1);
  EXPECT_EQ(working_colours[COLOUR_PEN1 + 9], rgb(10, 20, 30));
  EXPECT_EQ(working_colours[COLOUR_PEN1], 0xFFFFFF);
  EXPECT_EQ(working_colours[COLOUR_WORK], rgb(255, 0x44, 12));  // negative green keeps the old value
  // The first index picks the digit and the second the entry: slot 0 takes "01" from WORK, slot 15
  // takes "10" from PEN15.
  EXPECT_EQ(working_pen_colour_flags[0][0], 0);
  EXPECT_EQ(working_pen_colour_flags[1][0], 1);
  EXPECT_EQ(working_pen_colour_flags[1][15], 0);
  EXPECT_EQ(working_colours[COLOUR_TOP_PATH2], rgb(5, 6, 7));
  EXPECT_EQ(working_colours[COLOUR_BACKGROUND], rgb(8, 9, 10));
  EXPECT_EQ(working_colours[COLOUR_TOOL_TOP], 0);
  EXPECT_EQ(working_colours[COLOUR_HEAD], rgb(1, 1, 1));  // refreshed from the applied set
  EXPECT_EQ(working_colours[COLOUR_PEN1 + 1], rgb(2, 2, 2));
  EXPECT_EQ(working_colours[COLOUR_VICE], applied_colours[COLOUR_VICE]);  // key without value
  EXPECT_EQ(working_colours[COLOUR_BASE], applied_colours[COLOUR_BASE]);  // no such key in a colour file
  // The applied set is not touched until the caller commits.
  EXPECT_EQ(applied_colours[COLOUR_PEN1 + 9], rgb(127, 127, 0));
  view_commit_working_colours();
  EXPECT_EQ(applied_colours[COLOUR_PEN1 + 9], rgb(10, 20, 30));
}

TEST_F(ColourFile, MissingFileChangesNothing) {
  working_colours[COLOUR_HEAD] = rgb(9, 9, 9);
  EXPECT_EQ(cfg_read_colour_file(path("none.ctc")), 0);
  // A failed read must return before the refresh, or this would hold the applied colour.
  EXPECT_EQ(working_colours[COLOUR_HEAD], rgb(9, 9, 9));
}

TEST_F(ColourFile, LongLinesDoNotSpillIntoKeys) {
  // The key starts after 302 characters of comment, so a reader that splits long lines could take
  // the tail for a line of its own.
  std::string line = "; " + std::string(300, 'x') + "PEN2 COLOR=(1,1,1)\n";
  write("long.ctc", line + "PEN3 COLOR=(3,3,3)\n");
  EXPECT_EQ(cfg_read_colour_file(path("long.ctc")), 1);
  EXPECT_EQ(working_colours[COLOUR_PEN1 + 1], applied_colours[COLOUR_PEN1 + 1]);
  EXPECT_EQ(working_colours[COLOUR_PEN1 + 2], rgb(3, 3, 3));
}

TEST_F(ColourFile, SampleColourFileReads) {
  ASSERT_EQ(cfg_read_colour_file(std::string(ZORVEK_SAMPLES_DIR) + "/workshop.ctc"), 1);
  EXPECT_EQ(working_colours[COLOUR_BACKGROUND], rgb(32, 32, 48));
  EXPECT_EQ(working_colours[COLOUR_WORK], rgb(150, 150, 170));
}

TEST_F(ColourFile, ModeKeysOfTheSettingsFile) {
  write("m.ini", "[Define]\nTOP-PATH COLOR MODE=PEN COLOR\nTOOL-TOP COLOR MODE=SPECIFIED\nWORK ALPHA=-1\n"
                 "TOOL ALPHA=2\nPEN1 COLOR=white\nPEN2 COLOR=(300,-5,12.9)\n");
  read_settings("m.ini");
  EXPECT_EQ(top_path_colour_mode, 0);
  EXPECT_EQ(tool_top_colour_mode, 1);
  EXPECT_FLOAT_EQ(work_alpha, 0.0f);
  EXPECT_FLOAT_EQ(tool_alpha, 1.0f);
  // Settings colours reach the applied set without a commit.
  EXPECT_EQ(applied_colours[COLOUR_PEN1], 0xFFFFFF);
  EXPECT_EQ(applied_colours[COLOUR_PEN1 + 1], rgb(255, 0, 12));
}

}  // namespace

}  // namespace colour_settings_test
