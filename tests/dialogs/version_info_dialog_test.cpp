// The version and environment dialog on its model: the thousands separators, the work size with
// "undefined " for an empty work, the system name, and the tick that refreshes only the free
// amounts and the window count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/version_info_dialog.h"
#include "platform/os_info.h"
#include "workmodel/work_model.h"

namespace version_info_dialog_test {

namespace {

// Checks the text helpers for large numbers and the version dialog's model without opening a
// window. The dialog gets its window count through a replaceable function pointer, which the tests
// point at count_windows, so windows_open decides the figure. Setup fills every text once, and a
// tick then renews part of them. The hook, the work models and the system name are globals, so
// whatever a test changes there has to be put back.
int32_t windows_open = 0;
int32_t count_windows() { return windows_open; }

struct VersionInfoDialogTest : testing::Test {
  void TearDown() override {
    dlg_count_other_windows = nullptr;
    work_model_reset();
  }
};

}  // namespace

TEST(ThousandsSeparators, DigitsGetACommaAfterEveryThirdFromTheRight) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1234567", "1,234,567"}, {"123", "123"}, {"1234", "1,234"}, {"0", "0"}, {"12", "12"},
      {"100000", "100,000"},   {"-1234", "-1,234"}, {"123456789012345678", "123,456,789,012,345,678"},
  };
  for (const Case& c : cases) {
    // The longest case needs 18 digits, 5 commas and the terminator, 24 bytes in all, since the
    // commas are inserted in place.
    char text[DLG_NUMBER_TEXT_BYTES] = {};
    std::strncpy(text, c.in, sizeof text - 1);
    EXPECT_EQ(dlg_insert_thousands_separators(text, sizeof text), 1) << c.in;
    EXPECT_STREQ(text, c.out);
  }
}

TEST(ThousandsSeparators, RefusesWhatIsNoNumberOrWouldNotFit) {
  struct Case {
    const char* in;
    size_t size;
  } cases[] = {
      {"", 25}, {"-", 25}, {"12a4", 25}, {"1 234", 25}, {"1234", 5},  // "1,234" needs 6 bytes
      {"1234567890123456789", 25},                                      // 19 digits and 6 commas
  };
  for (const Case& c : cases) {
    // The buffer is larger than the size passed on, so only the stated size can cause the refusal.
    char text[32] = {};
    std::strncpy(text, c.in, sizeof text - 1);
    EXPECT_EQ(dlg_insert_thousands_separators(text, c.size), -1) << c.in;
    EXPECT_STREQ(text, c.in);  // unchanged
  }
  // The smallest size that works: five characters and the terminator. With 5 bytes the same digits
  // are refused above.
  char exact[6] = "1234";
  EXPECT_EQ(dlg_insert_thousands_separators(exact, sizeof exact), 1);
  EXPECT_STREQ(exact, "1,234");
}

TEST(ThousandsSeparators, KilobyteFiguresKeepTheirWholePartBeyond32Bits) {
  // The fraction is cut off, not rounded: .9 does not raise the last digit.
  EXPECT_EQ(dlg_kilobyte_text(1234567.9), "1,234,567");
  EXPECT_EQ(dlg_kilobyte_text(4294967296.0 * 2), "8,589,934,592");  // 8 TB of memory
  EXPECT_EQ(dlg_kilobyte_text(0.0), "0");
  EXPECT_EQ(dlg_kilobyte_text(-5.0), "0");
}

TEST_F(VersionInfoDialogTest, EmptyWorkIsUndefinedAndTheSystemIsNamed) {
  work_model_reset();
  windows_open = 3;
  dlg_count_other_windows = count_windows;
  VersionInfoDialog d;
  dlg_setup_version_info(d, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_STREQ(d.model.title_en, "Version/Environment");
  EXPECT_EQ(d.model.topmost, 1);
  EXPECT_EQ(d.os, "OS: Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(d.work_size, "undefined ");
  EXPECT_EQ(d.windows, "3");
  EXPECT_FALSE(d.physical_total.empty());
  EXPECT_NE(d.physical_total, "0");  // this machine has memory
  // The name read at start-up stands in when none is given.
  char kept[OS_NAME_BYTES];
  // os_name is a global that TearDown does not restore. Only an EXPECT stands between saving and
  // restoring, so a failed check still reaches the restore.
  std::memcpy(kept, os_name, sizeof kept);
  std::strcpy(os_name, "Some System");
  dlg_setup_version_info(d, nullptr);
  EXPECT_EQ(d.os, "OS: Some System");
  std::memcpy(os_name, kept, sizeof kept);
}

TEST_F(VersionInfoDialogTest, WorkSizeIsShownInKilobytes) {
  // Three lower limits, then three upper ones: 20 x 10 x 10.
  const double box[6] = {0, 0, -10, 20, 10, 0};
  WorkModel& work = work_models[current_work_index];
  work.level_count = 1;
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  const int64_t bytes = work_memory_size(work);
  ASSERT_GT(bytes, 0);
  VersionInfoDialog d;
  dlg_setup_version_info(d, "x");
  // The division is done in whole numbers before the cast, so 2047 bytes would count as 1
  // kilobyte.
  EXPECT_EQ(d.work_size, dlg_kilobyte_text(static_cast<double>(bytes / 1024)));
}

TEST_F(VersionInfoDialogTest, TickRefreshesOnlyTheFreeAmountsAndTheWindowCount) {
  windows_open = 1;
  dlg_count_other_windows = count_windows;
  VersionInfoDialog d;
  dlg_setup_version_info(d, "x");
  // Marker texts show which fields the tick writes: a field that it fills loses its marker.
  d.physical_total = d.page_total = d.work_size = "kept";
  d.physical_free = d.page_free = "stale";
  windows_open = 5;
  dlg_version_info_tick(d);
  EXPECT_EQ(d.physical_total, "kept");
  EXPECT_EQ(d.page_total, "kept");
  EXPECT_EQ(d.work_size, "kept");
  // The free amounts vary from run to run, so the check is only that the marker has gone.
  EXPECT_NE(d.physical_free, "stale");
  EXPECT_NE(d.page_free, "stale");
  EXPECT_EQ(d.windows, "5");
}

}  // namespace version_info_dialog_test
