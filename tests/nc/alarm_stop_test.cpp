// Alarm log "alarm.txt" and the block stop test.
#include <unistd.h>

#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/alarm_log.h"
#include "nc/block_stop.h"
#include "nc/nc_reset.h"
#include "platform/shell_open.h"
#include "run/command_line_flags.h"
#include "run/interference_file.h"
#include "run/modal_state.h"
#include "run/plugin_exports.h"
#include "run/worker_flags.h"

namespace alarm_stop_test {

using nctest::NcFiles;
namespace fs = std::filesystem;

namespace {

// Follows the alarm log from its first entry to its closing, and checks which blocks make the
// controller hold. The log tests run inside the fixture's own directory with the shell open
// replaced by a counter, so they can compare the file's text and see whether it would have been
// shown. The block stop test needs no files: it sets the global mode, dialect and request flags
// and looks at the result of nc_check_block_stop for each block.
int shell_opens = 0;
std::string shell_opened;
void count_shell_open(const std::string& path)
{
    ++shell_opens;
    shell_opened = path;
}

class AlarmLog : public NcFiles {
protected:
    std::string old_dir;
    PlatShellOpenHandler old_handler = nullptr;
    void SetUp() override
    {
        NcFiles::SetUp();
        old_dir = fs::current_path().string();
        // The log is opened under the bare name "alarm.txt", so the working directory decides
        // where it lands. The old directory has to be read before this step.
        fs::current_path(dir);
        shell_opens = 0;
        old_handler = plat_set_shell_open_handler(count_shell_open);
    }
    void TearDown() override
    {
        // The teardown undoes SetUp in reverse. Discarding the log first keeps a stream left open
        // by one test from taking the entries of the next.
        nc_discard_alarm_log();
        plat_set_shell_open_handler(old_handler);
        fs::current_path(old_dir);
        NcFiles::TearDown();
    }
};

}  // namespace

TEST_F(AlarmLog, EntriesFollowTheHeaderAndOpenModeOpensTheFileOnce)
{
    // Mode 2 writes the file and opens it on closing, mode 1 only writes it, and mode 0 raises the
    // flag without a file.
    radius_offset_log_mode = 2;
    nc_write_radius_offset_alarm(-5.0, 12, "G1X10.Y5.\n");
    nc_write_radius_offset_alarm(2.5, 13, "G1Y0\n");
    EXPECT_EQ(radius_offset_alarm, 1);
    nc_close_alarm_log();
    EXPECT_EQ(radius_offset_alarm, 0);
    EXPECT_EQ(nctest::read_text((dir / "alarm.txt").string()),
              "<<< ALARM INFORMATION >>>\n--------------"
              "\nINTERFERENCE IN RADIUS(-5.000) OFFSET\n12:G1X10.Y5.\n"
              "\nINTERFERENCE IN RADIUS(2.500) OFFSET\n13:G1Y0\n");
    EXPECT_EQ(shell_opens, 1);
    EXPECT_EQ(shell_opened, "alarm.txt");
    // Closing again (no log open) opens nothing.
    nc_close_alarm_log();
    EXPECT_EQ(shell_opens, 1);
}

TEST_F(AlarmLog, ListModeAndSilentRunsDoNotOpenTheShellAndStopAloneWritesNothing)
{
    radius_offset_log_mode = 1;
    nc_write_radius_offset_alarm(5.0, 1, "X1\n");
    nc_close_alarm_log();
    EXPECT_TRUE(fs::exists(dir / "alarm.txt"));
    EXPECT_EQ(shell_opens, 0);

    fs::remove(dir / "alarm.txt");
    radius_offset_log_mode = 2;
    silent_mode = 1;
    nc_write_radius_offset_alarm(5.0, 1, "X1\n");
    nc_close_alarm_log();
    silent_mode = 0;
    EXPECT_EQ(shell_opens, 0);

    // Without this removal a file from the silent run could be taken for one written in mode 0.
    // Removing a file that does not exist is no error here.
    fs::remove(dir / "alarm.txt");
    radius_offset_log_mode = 0;  // CHECK RADIUS OFFSET STOP: the flag only
    nc_write_radius_offset_alarm(5.0, 1, "X1\n");
    EXPECT_EQ(radius_offset_alarm, 1);
    EXPECT_EQ(nc_alarm_log, nullptr);
    EXPECT_FALSE(fs::exists(dir / "alarm.txt"));
}

TEST_F(AlarmLog, InterpreterResetClosesTheStreamAndTheNextRunStartsANewFile)
{
    radius_offset_log_mode = 1;
    nc_write_radius_offset_alarm(5.0, 1, "FIRST\n");
    ASSERT_NE(nc_alarm_log, nullptr);
    nc_reset_state();
    EXPECT_EQ(nc_alarm_log, nullptr);
    // The stream was closed, so its buffered entry reached the file.
    EXPECT_NE(nctest::read_text((dir / "alarm.txt").string()).find("1:FIRST"), std::string::npos);
    // The interference file is closed the same way (its buffered text reaches the file).
    interference_file = std::fopen((dir / "interference.txt").string().c_str(), "w");
    ASSERT_NE(interference_file, nullptr);
    std::fputs("ENTRY", interference_file);
    nc_reset_state();
    EXPECT_EQ(interference_file, nullptr);
    EXPECT_EQ(nctest::read_text((dir / "interference.txt").string()), "ENTRY");
    // The mode was set once at the top, so this entry also needs the two resets to leave a mode
    // that writes. FIRST must be gone, which shows that the file is started anew and not appended
    // to.
    nc_write_radius_offset_alarm(5.0, 2, "SECOND\n");
    nc_close_alarm_log();
    const std::string text = nctest::read_text((dir / "alarm.txt").string());
    EXPECT_EQ(text.find("FIRST"), std::string::npos);
    EXPECT_NE(text.find("2:SECOND"), std::string::npos);
}

TEST(BlockStop, ModesHoldWhereTheControllerSays)
{
    nctest::reset_everything();
    std::snprintf(stop_strings[0], CTL_STOP_STRING_SIZE, "T5");
    stop_string_count = 1;
    // In the default dialect M0 holds only as the last word before a comment or the line end:
    // "M08M00(X)" holds, "M0M8" does not. HEIDENHAIN rows still hold with M3 after the stop code,
    // but not with M05 after M1. Mode 2 adds M1 to M0, and mode 4 looks for the stop string T5.
    struct Row {
        int32_t mode;
        int32_t heidenhain;
        const char* line;
        int32_t hold;
    } rows[] = {
        {1, 0, "G0X10.M00\n", 1},     {1, 0, "M0\n", 1},           {1, 0, "M30\n", 0},
        {1, 0, "M0M8\n", 0},          {1, 0, "G1X1(M0 HERE)\n", 0}, {1, 0, "M08M00(X)\n", 1},
        {1, 0, "M01\n", 0},           {2, 0, "M01\n", 1},           {2, 0, "G0M1\n", 1},
        {2, 0, "M02\n", 0},           {2, 0, "M0\n", 1},            {3, 0, "G1X5\n", 1},
        {4, 0, "T5M6\n", 1},          {4, 0, "T15M6\n", 0},         {4, 0, "T6M6\n", 0},
        {0, 0, "M00\n", 0},           {1, 1, "L X+10 M0\n", 1},     {1, 1, "L X+10 M0 M3\n", 1},
        {2, 1, "L M1\n", 1},          {2, 1, "L M1 M3\n", 1},       {2, 1, "L M1 M05\n", 0},
    };
    for (const Row& r : rows) {
        block_stop_mode = r.mode;
        dialect_heidenhain = r.heidenhain;
        EXPECT_EQ(nc_check_block_stop(r.line), r.hold) << r.mode << " " << r.line;
    }
    // The last rows leave the HEIDENHAIN dialect on, which would change how the blocks below are
    // judged.
    dialect_heidenhain = 0;
    // A reader plug-in delivers records: M0 and the stop strings never hold then.
    reader_plugin_index = 0;
    block_stop_mode = 1;
    // M00 in mode 1 and T5 in mode 4 held in the rows above, so the plug-in index alone makes the
    // difference here.
    EXPECT_EQ(nc_check_block_stop("M00\n"), 0);
    block_stop_mode = 4;
    EXPECT_EQ(nc_check_block_stop("T5\n"), 0);
    reader_plugin_index = -1;
    // A requested hold holds once, whatever the mode.
    block_stop_mode = 0;
    // The check clears this request itself, which is why the second call returns 0.
    hold_next_block = 1;
    EXPECT_EQ(nc_check_block_stop("G1X1\n"), 1);
    EXPECT_EQ(nc_check_block_stop("G1X1\n"), 0);
    pause_requested = 1;
    EXPECT_EQ(nc_check_block_stop("G1X1\n"), 1);
    pause_requested = 0;
    // A plain TEST has no TearDown, so the globals are reset here for the tests that follow.
    nctest::reset_everything();
}

}  // namespace alarm_stop_test
