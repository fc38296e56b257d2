/*
 * Writes short holder texts to a temporary folder, parses them with atl_read_holder_file and
 * compares the resulting HolderProfile with values worked out by hand. SetUp resets the tool data
 * and points tool_table_path into that folder, which is how the bare name h.atl is found. Tests of
 * the list syntax go through read(), which returns a fresh profile. Tests that pass default_holder
 * also look at the shared holder_file_loaded: 1 after a file was read, -1 after it was missing.
 */
#include <gtest/gtest.h>

#include "tool_test_util.h"
#include "definitions/settings.h"
#include "definitions/tools.h"

namespace holder_file_test {

namespace {

class HolderFile : public ::testing::Test {
protected:
    void SetUp() override {
        tooltest::reset_tools();
        dir = tooltest::make_temp_dir("holder");
        tool_table_path = (dir / "atc.ttl").string();
    }
    void TearDown() override {
        tool_reset_state();
        tool_table_path.clear();
        std::filesystem::remove_all(dir);
    }
    // name has to be a variable, since the reader rewrites it to the full path. h starts zeroed,
    // so an unfilled entry reads as 0.
    HolderProfile read(const std::string& text) {
        tooltest::write_file(dir / "h.atl", text);
        HolderProfile h{};
        std::string name = "h.atl";
        atl_read_holder_file(name, h);
        return h;
    }
    std::filesystem::path dir;
};

TEST_F(HolderFile, ArborPairsEndAtAZeroDiameter) {
    // 40 and 30 form the first point; the 0 in the next diameter place ends the list, so the 20
    // after it makes no point.
    HolderProfile h = read("ARBOR 40, 30, 0, 20\n");
    EXPECT_EQ(h.defined, 1);
    EXPECT_EQ(h.kind, HOLDER_ARBOR);
    ASSERT_EQ(h.point_count, 1);
    EXPECT_FLOAT_EQ(h.diameters[0], 40);
    EXPECT_FLOAT_EQ(h.lengths[0], 30);
}

TEST_F(HolderFile, Arbor2ZeroDiameterAfterZeroLengthDropsThePrecedingPair) {
    // The pairs are 40/30, 32/0 and 0/10. The zero diameter of the third ends the list, and
    // because the second has length 0 it goes too, leaving one point.
    HolderProfile h = read("arbor2=40,30,32,0,0,10\n");
    EXPECT_EQ(h.kind, HOLDER_ARBOR2);
    ASSERT_EQ(h.point_count, 1);
    EXPECT_FLOAT_EQ(h.diameters[0], 40);
    EXPECT_FLOAT_EQ(h.lengths[0], 30);
    EXPECT_FLOAT_EQ(h.diameters[1], 0);  // the dropped pair leaves nothing behind

    HolderProfile g = read("ARBOR2 40,30,50,20,63,40\n");
    ASSERT_EQ(g.point_count, 3);
    EXPECT_FLOAT_EQ(g.diameters[2], 63);
    EXPECT_FLOAT_EQ(g.lengths[2], 40);
}

TEST_F(HolderFile, PairListsKeepAtMostTenPoints) {
    std::string line = "ARBOR 10";
    // The line holds thirteen pairs: 10/1, 11/2 and so on up to 21/12, then 22/5. The tenth kept
    // pair, index 9, is therefore 19/10.
    for (int i = 1; i <= 12; ++i) line += ", " + std::to_string(i) + ", " + std::to_string(10 + i);
    HolderProfile h = read(line + ", 5\n");
    ASSERT_EQ(h.point_count, 10);
    EXPECT_FLOAT_EQ(h.diameters[9], 19);
    EXPECT_FLOAT_EQ(h.lengths[9], 10);
    EXPECT_EQ(h.diameters[10], 0.0f);  // d10 belongs to ARBOR3 only

    HolderProfile g = read("ARBOR2\n");  // nothing written: no points
    EXPECT_EQ(g.defined, 1);
    EXPECT_EQ(g.point_count, 0);
}

TEST_F(HolderFile, Arbor3KeepsTenTriplesAndFillsD10) {
    std::string line = "ARBOR3 20";
    // After the start diameter 20 come twelve triples of length, step and next diameter. Ten
    // triples need eleven diameters, so d10 takes the 20 + 10 of the tenth.
    for (int i = 1; i <= 12; ++i) line += ", " + std::to_string(i) + ", " + (i % 2 ? "0" : "1") + ", " + std::to_string(20 + i);
    HolderProfile h = read(line + "\n");
    EXPECT_EQ(h.kind, HOLDER_ARBOR3);
    ASSERT_EQ(h.point_count, 10);
    EXPECT_FLOAT_EQ(h.diameters[0], 20);
    EXPECT_FLOAT_EQ(h.lengths[0], 1);
    EXPECT_EQ(h.steps[0], 0);
    EXPECT_EQ(h.steps[1], 1);
    EXPECT_FLOAT_EQ(h.lengths[9], 10);
    EXPECT_FLOAT_EQ(h.diameters[10], 30);

    // A triple with zero length and zero diameter ends the list; the integer is truncated.
    HolderProfile g = read("ARBOR3 30, 10, 1.9, 40, 0, 5, 0, 20, 0, 60\n");
    ASSERT_EQ(g.point_count, 1);
    EXPECT_EQ(g.steps[0], 1);
    EXPECT_FLOAT_EQ(g.diameters[1], 40);
}

TEST_F(HolderFile, ClearsEveryDiameterIncludingD10) {
    tooltest::write_file(dir / "h.atl", "ARBOR 40, 30\n");
    HolderProfile h{};
    // The 99s expose entries the reader fails to clear. Index 0 is left out of the checks because
    // ARBOR 40, 30 writes it.
    for (float& d : h.diameters) d = 99;
    for (float& l : h.lengths) l = 99;
    h.point_count = 10;
    std::string name = "h.atl";
    atl_read_holder_file(name, h);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(h.diameters[i], 0.0f) << i;
    for (int i = 1; i < 10; ++i) EXPECT_EQ(h.lengths[i], 0.0f) << i;
}

TEST_F(HolderFile, SkipsCommentsAndOtherLinesAndStopsAtTheFirstHolderLine) {
    // The indented ARBOR 99,99 is passed over: a holder word counts at the start of a line. The
    // first such line gives 50/20 and 60/30.
    HolderProfile h = read("# BT40 holder\nNAME SOMETHING\n  ARBOR 99,99\nARBOR 50,20,60,30\nARBOR 10,10\n");
    ASSERT_EQ(h.point_count, 2);
    EXPECT_FLOAT_EQ(h.diameters[1], 60);
    EXPECT_FLOAT_EQ(h.lengths[1], 30);
}

// The rest of an over-long line is no line of its own: a holder word after the cut is not taken for
// the holder line, and a number the cut splits is not read as its first digits.
TEST_F(HolderFile, OverlongLinesAreCutNotSplitIntoLines) {
    // The remark is exactly 1027 characters long, which puts ARBOR 99,99 just behind the cut.
    HolderProfile h = read("# " + std::string(1027 - 2, 'x') + "ARBOR 99,99\nARBOR 50,20\n");
    ASSERT_EQ(h.point_count, 1);
    EXPECT_FLOAT_EQ(h.diameters[0], 50);
    const std::string head = "ARBOR 50,20,";
    // 12 characters of head and 1012 spaces put 60.5 at offset 1024, so a cut after 1027
    // characters leaves "60." and separates the 5.
    h = read(head + std::string(1027 - head.size() - 3, ' ') + "60.5,30\n");
    EXPECT_EQ(h.defined, 1);
    ASSERT_GE(h.point_count, 1);
    EXPECT_FLOAT_EQ(h.diameters[0], 50);
    if (h.point_count > 1) {
        EXPECT_NE(h.diameters[1], 60.0f);
    }
}

TEST_F(HolderFile, FileWithoutHolderLineLeavesHolderUndefined) {
    tooltest::write_file(dir / "h.atl", "# nothing here\n");
    std::string name = "h.atl";
    // Set beforehand so that the 0 below must come from the read. The file was opened, hence
    // loaded is 1 although it names no holder.
    default_holder.defined = 1;
    atl_read_holder_file(name, default_holder);
    EXPECT_EQ(default_holder.defined, 0);
    EXPECT_EQ(holder_file_loaded, 1);
}

TEST_F(HolderFile, NameWithoutFolderIsTakenFromTheToolTableFolder) {
    tooltest::write_file(dir / "h.atl", "ARBOR 40,30\n");
    std::string name = "h.atl";
    atl_read_holder_file(name, default_holder);
    EXPECT_EQ(name, (dir / "h.atl").string());
    EXPECT_EQ(default_holder.defined, 1);
    EXPECT_EQ(holder_file_loaded, 1);
    EXPECT_NE(holder_file_time, 0);

    // A name with a folder is used as written (another folder than the table's).
    auto other = tooltest::make_temp_dir("holder_other");
    tooltest::write_file(other / "x.atl", "ARBOR 63,45\n");
    std::string full = (other / "x.atl").string();
    HolderProfile h{};
    atl_read_holder_file(full, h);
    EXPECT_EQ(full, (other / "x.atl").string());
    EXPECT_FLOAT_EQ(h.diameters[0], 63);
    std::filesystem::remove_all(other);
}

TEST_F(HolderFile, MissingFileMarksOnlyTheDefaultHolder) {
    std::string name = "missing.atl";
    default_holder.defined = 1;
    atl_read_holder_file(name, default_holder);
    EXPECT_EQ(default_holder.defined, 0);
    EXPECT_EQ(holder_file_loaded, -1);

    // Back to 0 from the -1 of the first call, to show that a missing file for a local profile
    // leaves the shared state alone.
    holder_file_loaded = 0;
    HolderProfile h{};
    h.defined = 1;
    std::string other = "missing.atl";
    atl_read_holder_file(other, h);
    EXPECT_EQ(h.defined, 0);
    EXPECT_EQ(holder_file_loaded, 0);
}

TEST_F(HolderFile, SampleHolderFileReads) {
    std::string name = std::string(ZORVEK_SAMPLES_DIR) + "/holder_bt40.atl";
    HolderProfile h{};
    atl_read_holder_file(name, h);
    ASSERT_EQ(h.defined, 1);
    EXPECT_EQ(h.kind, HOLDER_ARBOR3);
    ASSERT_EQ(h.point_count, 4);
    EXPECT_FLOAT_EQ(h.diameters[0], 32);
    EXPECT_FLOAT_EQ(h.lengths[0], 25);
    EXPECT_EQ(h.steps[0], 1);
    EXPECT_FLOAT_EQ(h.diameters[1], 40);
    // Four triples have five diameters, so index 4 is the closing one.
    EXPECT_FLOAT_EQ(h.diameters[4], 63);
    EXPECT_FLOAT_EQ(h.lengths[3], 16);
}

}  // namespace

}  // namespace holder_file_test
