#include <cstdio>
#include <cstdlib>

#include "controller_test_util.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "run/axis_position.h"

namespace controller_offsets_test {

using ctltest::ControllerFiles;
namespace fs = std::filesystem;

TEST_F(ControllerFiles, MemoryLinesFillTheTables)
{
    load("MEMORY D07= 2.5\n"
         "MEMORY D123= 4\n"
         "MEMORY H01= 100.5,0.02\n"
         "MEMORY H02= 100.5 0.02\n"
         "MEMORY H03= 100.5\n"
         "memory  =  h04 = 7.25\t-0.5\n"
         "MEMORY WK150= (1,2,3,4,5)\n"
         "MEMORY G54= (10,20,0,0,0)\n"
         "MEMORY EXOFS= (1,1,1,0,0)\n"
         "MEMORY REF-PT2= (0,0,500,0,0)\n"
         "MEMORY REF-PT= (1,2,3,4,5)\n"
         "MEMORY F05= 250\n"
         "MEMORY XYZ= 9\n"
         "D5= 1.2\n"
         "D 6= 1.2\n"
         "h9=3,0.1\n"
         "MEMORY D007= 2.75\n"
         "MEMORY D8.5= 1.5\n"
         "F007=42\n");
    EXPECT_FLOAT_EQ(radius_offsets[7], 2.75f);  // the later D007 line (zero-padded code)
    EXPECT_FLOAT_EQ(radius_offsets[8], 1.5f);
    EXPECT_FLOAT_EQ(feed_memory[7], 42.0f);
    EXPECT_FLOAT_EQ(radius_offsets[123], 4.0f);
    EXPECT_FLOAT_EQ(length_offsets[1], 100.5f);
    EXPECT_FLOAT_EQ(length_wear_offsets[1], 0.02f);
    EXPECT_FLOAT_EQ(length_offsets[2], 100.5f);
    EXPECT_FLOAT_EQ(length_wear_offsets[2], 0.02f);
    EXPECT_FLOAT_EQ(length_wear_offsets[3], 0.0f);
    EXPECT_FLOAT_EQ(length_offsets[4], 7.25f);
    EXPECT_FLOAT_EQ(length_wear_offsets[4], -0.5f);
    EXPECT_FLOAT_EQ(length_offsets[9], 3.0f);
    EXPECT_FLOAT_EQ(length_wear_offsets[9], 0.1f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(work_offsets[150].v[i], double(i + 1));
    EXPECT_EQ(work_offsets[1].v[0], 10.0);
    EXPECT_EQ(work_offsets[1].v[1], 20.0);
    EXPECT_EQ(reference_point_set[1], 1);
    EXPECT_EQ(reference_points[1][2], 500.0f);
    EXPECT_EQ(reference_point_set[0], 1);
    EXPECT_EQ(reference_points[0][4], 5.0f);
    EXPECT_FLOAT_EQ(feed_memory[5], 250.0f);
    EXPECT_FLOAT_EQ(radius_offsets[5], 1.2f);
    EXPECT_FLOAT_EQ(radius_offsets[6], 0.0f);
    // G54 selected: EXOFS plus G54.
    EXPECT_EQ(active_work_offset.v[0], 11.0);
    EXPECT_EQ(active_work_offset.v[1], 21.0);
    EXPECT_EQ(active_work_offset.v[2], 1.0);
    EXPECT_TRUE(controller_read_warnings.empty());

    // The angles of the entry are in force on a machine with rotary axes; one without them has no
    // axis they would turn, and keeps none in force.
    rotary_type = ROTARY_TABLE;
    work_offset_index = 150;
    ctl_select_work_offset();
    EXPECT_EQ(active_work_offset.v[0], 2.0);
    EXPECT_EQ(active_work_offset.v[4], 5.0);
    rotary_type = ROTARY_NONE;
    ctl_select_work_offset();
    EXPECT_EQ(active_work_offset.v[0], 2.0);
    EXPECT_EQ(active_work_offset.v[3], 0.0);
    EXPECT_EQ(active_work_offset.v[4], 0.0);
    work_offset_index = 0;
    ctl_select_work_offset();
    EXPECT_EQ(active_work_offset.v[0], 1.0);
}

TEST_F(ControllerFiles, MemoryCodesOutsideTheTablesAreSkipped)
{
    load("MEMORY D1000= 3\nMEMORY D0= 3\nMEMORY H-5= 1\nMEMORY WK201= (1,1,1,1,1)\nMEMORY G52= (1,1,1,1,1)\n"
         "MEMORY F100= 5\nMEMORY WK-1= (1,2,3,4,5)\nMEMORY D999= 9\n");
    EXPECT_EQ(controller_read_warnings.size(), 7u);
    EXPECT_FLOAT_EQ(radius_offsets[999], 9.0f);
    for (const AxisPosition& w : work_offsets) EXPECT_EQ(w.v[0], 0.0);
}

TEST_F(ControllerFiles, OffsetValuesFormat)
{
    const double g55[5] = {100.25, 0, -50, 0, 0};
    EXPECT_EQ(ctl_format_offset_text(g55), "(100.25,0,-50,0,0)\n");
    const double tiny[5] = {1e-7, -1e-7, 0.5, -120, 1234.5678901};
    EXPECT_EQ(ctl_format_offset_text(tiny), "(0,0,0.5,-120,1234.56789)\n");
    const std::string path = (dir / "fmt.txt").string();
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ctl_format_offset_values(f, g55);
    std::fclose(f);
    EXPECT_EQ(slurp(path), "(100.25,0,-50,0,0)\n");
}

// Very large offsets are written in full: every value reads back as itself.
TEST_F(ControllerFiles, LargeOffsetValuesAreNotCut)
{
    const double values[5] = {1e70, -3.5e40, 1e300, 2.5, -1e200};
    const std::string text = ctl_format_offset_text(values);
    ASSERT_EQ(text.front(), '(');
    const char* p = text.c_str() + 1;
    for (double v : values) {
        char* end = nullptr;
        EXPECT_EQ(std::strtod(p, &end), v);
        ASSERT_TRUE(*end == ',' || *end == ')');
        p = end + 1;
    }
}

TEST_F(ControllerFiles, ToolOffsetRewriteKeepsOtherLines)
{
    const std::string original =
        "; my controller\n"
        "G10MODE=FANUC-C\n"
        "MEMORY D07= 1.0,0\n"
        "MEMORY H01= 5\n"
        "MEMORY D08= 2,0\n"
        "D09= 7\n"
        "memory d07= 1.5\n"
        "MEMORY D1500= 3\n"
        "UNIT=1/1000\n";
    const std::string path = load(original);
    radius_offsets[7] = 2.5f;
    radius_offsets[8] = 0.0f;  // both values 0: its line disappears
    radius_offsets[10] = 1.25f;
    radius_wear_offsets[10] = -0.01f;
    radius_offsets[9] = 7.0f;  // the bare line is rewritten in its place, in the MEMORY form
    ASSERT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    const std::string expected =
        "; my controller\n"
        "G10MODE=FANUC-C\n"
        "MEMORY D07= 2.500000,0.000000\n"
        "MEMORY H01= 5\n"
        "MEMORY D09= 7.000000,0.000000\n"
        "MEMORY D1500= 3\n"
        "UNIT=1/1000\n"
        "MEMORY D10= 1.250000,-0.010000\n";
    EXPECT_EQ(slurp(path), expected);
    EXPECT_EQ(slurp(path + ".bak"), original);
    EXPECT_FALSE(fs::exists(path + ".new"));
    // The system's own rewrite is not an outside change.
    EXPECT_EQ(controller_file_time, plat_file_time(path));

    // Reading the rewritten file gives the memories back.
    ctl_read_controller_file();
    EXPECT_FLOAT_EQ(radius_offsets[7], 2.5f);
    EXPECT_FLOAT_EQ(radius_offsets[8], 0.0f);
    EXPECT_FLOAT_EQ(radius_wear_offsets[10], -0.01f);
    EXPECT_FLOAT_EQ(length_offsets[1], 5.0f);
}

TEST_F(ControllerFiles, ToolOffsetRewriteSingleValueForm)
{
    const std::string path = load("G10MODE=FANUC-A\nMEMORY H02= 100,0.5\nMEMORY H03= 7\n");
    length_offsets[2] = 150.0f;
    length_offsets[3] = 0.0f;
    length_wear_offsets[3] = 0.3f;  // FANUC-A: only the geometry counts
    length_offsets[12] = 9.5f;
    ASSERT_EQ(ctl_write_tool_offsets(1), CTL_OK);
    EXPECT_EQ(slurp(path), "G10MODE=FANUC-A\nMEMORY H02= 150.000000\nMEMORY H12= 9.500000\n");
    EXPECT_EQ(ctl_write_tool_offsets(2), CTL_ERR_BAD_KIND);
}

TEST_F(ControllerFiles, WorkOffsetRewriteByDialect)
{
    const std::string path = load("MEMORY WK150= (1,2,3,4,5)\n"
                                  "MEMORY G55= (1,1,1,1,1)\n"
                                  "MEMORY EXOFS= (0,0,0,0,0)\n"
                                  "MEMORY D01= 3,0\n");
    work_offsets[150] = AxisPosition{};        // all zero: dropped
    work_offsets[2] = AxisPosition{{100.25, 0, -50, 0, 0}};
    work_offsets[0] = AxisPosition{{0, 0, 5, 0, 0}};
    work_offsets[1] = AxisPosition{{1, 0, 0, 0, 0}};  // new: G54 in the default dialect
    work_offsets[9] = AxisPosition{{0, 0, 0, 0, 45}};
    ASSERT_EQ(ctl_write_work_offsets(), CTL_OK);
    EXPECT_EQ(slurp(path),
              "MEMORY G55= (100.25,0,-50,0,0)\n"
              "MEMORY EXOFS= (0,0,5,0,0)\n"
              "MEMORY D01= 3,0\n"
              "MEMORY G54= (1,0,0,0,0)\n"
              "MEMORY WK9= (0,0,0,0,45)\n");

    const std::string osp = load("PRODUCT=OSP\n", "osp.ctl");
    work_offsets[1] = AxisPosition{{1, 2, 3, 0, 0}};
    ASSERT_EQ(ctl_write_work_offsets(), CTL_OK);
    EXPECT_EQ(slurp(osp), "PRODUCT=OSP\nMEMORY WK1= (1,2,3,0,0)\n");
    ctl_read_controller_file();
    EXPECT_EQ(work_offsets[1].v[2], 3.0);
}

TEST_F(ControllerFiles, FailedRewriteNeverLosesTheFile)
{
    const std::string original = "MEMORY D01= 1,0\n";
    const std::string path = load(original);
    radius_offsets[1] = 2.0f;

    // The ".new" file cannot be created (a folder stands in its way).
    fs::create_directories(path + ".new");
    const int before = plat_message_count();
    EXPECT_EQ(ctl_write_tool_offsets(0), CTL_ERR_CREATE_NEW);
    EXPECT_EQ(slurp(path), original);
    EXPECT_EQ(plat_message_count(), before + 1);
    fs::remove_all(path + ".new");

    // The backup cannot be written: the controller file stays, no ".new" is left behind.
    fs::create_directories(path + ".bak/inner");
    EXPECT_EQ(ctl_write_tool_offsets(0), CTL_ERR_ROTATE);
    EXPECT_EQ(slurp(path), original);
    EXPECT_FALSE(fs::exists(path + ".new"));
    fs::remove_all(path + ".bak");

    // Now it works, and an old backup is replaced.
    EXPECT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    EXPECT_EQ(slurp(path), "MEMORY D01= 2.000000,0.000000\n");
    EXPECT_EQ(slurp(path + ".bak"), original);

    // No controller file: nothing is created.
    controller_file_path = (dir / "gone.ctl").string();
    EXPECT_EQ(ctl_write_work_offsets(), CTL_ERR_NO_FILE);
    EXPECT_FALSE(fs::exists(dir / "gone.ctl.new"));
}

TEST_F(ControllerFiles, RewriteOfAFileWithoutFinalLineEndKeepsItsLastLine)
{
    // The last line has no line end: appended memory lines must start on a line of their own.
    const std::string tool_path = load("G10MODE=FANUC-C\nUNIT=1/1000", "tool.ctl");
    radius_offsets[5] = 2.5f;
    ASSERT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    EXPECT_EQ(slurp(tool_path), "G10MODE=FANUC-C\nUNIT=1/1000\nMEMORY D05= 2.500000,0.000000\n");
    ctl_read_controller_file();
    EXPECT_FLOAT_EQ(radius_offsets[5], 2.5f);
    EXPECT_EQ(length_unit_divisor, 1000);

    const std::string work_path = load("PRODUCT=MAZAK", "work.ctl");
    work_offsets[2] = AxisPosition{{10, 20, 30, 0, 0}};
    ASSERT_EQ(ctl_write_work_offsets(), CTL_OK);
    EXPECT_EQ(slurp(work_path), "PRODUCT=MAZAK\nMEMORY G55= (10,20,30,0,0)\n");
    ctl_read_controller_file();
    EXPECT_EQ(dialect_mazak, 1);
    EXPECT_EQ(work_offsets[2].v[2], 30.0);

    // A replaced last line without line end: nothing is doubled or glued.
    const std::string last_path = load("UNIT=1/1000\nMEMORY D01= 1,0", "last.ctl");
    radius_offsets[1] = 3.0f;
    ASSERT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    EXPECT_EQ(slurp(last_path), "UNIT=1/1000\nMEMORY D01= 3.000000,0.000000\n");
}

// Lines that are not rewritten are copied byte for byte, even when they hold a NUL byte (a file
// saved in another encoding): a rewrite never cuts them.
TEST_F(ControllerFiles, RewriteCopiesOtherLinesByteForByte)
{
    const std::string odd_line = std::string("; note\0with a NUL byte\r\n", 24);
    const std::string original = odd_line + "MEMORY D01= 1,0\n" + std::string("\0\0tail\n", 7);
    const std::string path = write("nul.ctl", original);
    controller_file_path = path;
    ctl_read_controller_file();
    EXPECT_FLOAT_EQ(radius_offsets[1], 1.0f);
    radius_offsets[1] = 4.0f;
    ASSERT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    EXPECT_EQ(slurp(path), odd_line + "MEMORY D01= 4.000000,0.000000\n" + std::string("\0\0tail\n", 7));
    EXPECT_EQ(slurp(path + ".bak"), original);
}

// Bare D and H lines hold memories too: after a rewrite the file reads back exactly the memories,
// also when a bare line came after a MEMORY line of the same code or a memory became 0.
TEST_F(ControllerFiles, RewriteAlsoCoversBareMemoryLines)
{
    const std::string path = load("; cell 2\nMEMORY D05= 2.5,0\nd05= 3\nD06= 1.5\nH06= 80\nDECIMAL POINT=YES\n");
    EXPECT_FLOAT_EQ(radius_offsets[5], 3.0f);
    radius_offsets[5] = 4.0f;
    radius_offsets[6] = 0.0f;
    ASSERT_EQ(ctl_write_tool_offsets(0), CTL_OK);
    ctl_read_controller_file();
    EXPECT_FLOAT_EQ(radius_offsets[5], 4.0f);
    EXPECT_FLOAT_EQ(radius_offsets[6], 0.0f);
    EXPECT_FLOAT_EQ(length_offsets[6], 80.0f);  // an H line is left to the H rewrite
    EXPECT_EQ(decimal_point_default, 1);
    const std::string text = slurp(path);
    EXPECT_EQ(text.rfind("; cell 2\n", 0), 0u);
    EXPECT_NE(text.find("H06= 80\n"), std::string::npos);

    length_offsets[6] = 0.0f;
    ASSERT_EQ(ctl_write_tool_offsets(1), CTL_OK);
    ctl_read_controller_file();
    EXPECT_FLOAT_EQ(length_offsets[6], 0.0f);
    EXPECT_FLOAT_EQ(radius_offsets[5], 4.0f);
}

}  // namespace controller_offsets_test
