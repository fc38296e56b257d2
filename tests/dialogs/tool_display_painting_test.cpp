// The tool display's paint: each pocket is drawn from its own records, so a repaint during a run
// never switches the tool the worker cuts with; the pocket in the spindle is grey, empty pockets
// show only their number, and a tool from an NC comment turns the ring grey with "TMP".
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>

#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/tool_display_painting.h"
#include "dialogs/tool_ring.h"
#include "platform/shell_values.h"
#include "tool_picture_test_support.h"

namespace tool_display_painting_test {

namespace {

// Sets up a small magazine for each test: tools in pockets 1 to 6, tool 1 cutting and tool 2 on
// standby. The tests paint into an image and count pixels of known colours inside the ring's
// cells.
struct ToolDisplayPainting : testing::Test {
  // Both values are saved by member initialisers, which run when the fixture is constructed and so
  // before SetUp overwrites the globals.
  int32_t saved_max = max_magazine;
  int32_t saved_english = ui_english;
  ToolRingLayout layout;

  void SetUp() override {
    pictest::reset_picture_state();
    ui_english = 1;
    max_magazine = 20;
    // A fatal check, because the loop below writes straight into these tables. TearDown frees them
    // again.
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    const int32_t types[6] = {FLAT, BALL, BULL, DRILL, FLAT, BALL};
    // Pockets count from 1 and the types array from 0, hence types[n - 1]. Pocket n gets the
    // diameter 6 + n, so pocket 1 holds a flat tool of 7.0, the value the repaint test looks for.
    for (int32_t n = 1; n <= 6; ++n) {
      ToolEntry& t = tool_entries[n];
      t.defined = 1;
      t.type = types[n - 1];
      t.diameter = 6.0f + n;
      // A ball's corner radius has to be half its diameter: pocket 2 has diameter 8 and so radius
      // 4.
      t.corner_radius = t.type == BALL ? t.diameter / 2 : t.type == BULL ? 1.0f : 0.0f;
      t.bottom_angle = t.type == DRILL ? 59.0f : 0.0f;
      t.length = 25.0f;
      t.group_start[0] = t.group_start[1] = t.group_start[2] = -1;
      tool_length_entries[n].semicolon_value = -1.0f;
    }
    highest_magazine_number = 11;
    current_tool_number = 1;
    standby_tool_number = 2;
    // current_tool is a separate record filled from pocket 1, which is why a test can see whether
    // painting has overwritten it.
    current_tool = tool_entries[1];
    dlg_tool_ring_layout(660, 240, dlg_tool_ring_gap(240), layout);
  }
  void TearDown() override {
    tool_free_tables();
    max_magazine = saved_max;
    ui_english = saved_english;
    tool_from_comment = 0;
    current_tool = ToolEntry{};
  }
  // Paints on an even 240 grey, so untouched pixels can be recognised. The display state is read
  // from the globals during this call, so a test has to set them first.
  QImage paint(int32_t request, std::string* caption = nullptr) {
    QImage image(660, 240, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(12);
    dlg_paint_tool_display(painter, layout, request, dlg_read_tool_display_state(), font, nullptr, caption);
    return image;
  }
  // The right and bottom edges are exclusive, which matches the width() times height() areas the
  // tests compare with.
  static int count_in(const QImage& image, const RingRect& r, int red, int green, int blue) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += pictest::is_rgb(image, x, y, red, green, blue) ? 1 : 0;
    return n;
  }
};

TEST_F(ToolDisplayPainting, ARepaintLeavesTheCurrentToolAndItsListsAlone) {
  // The flags are set to 0 before painting, so a mark found afterwards can only come from the
  // paint.
  for (DirtyFlag& f : tool_list_dirty_flags) f.store(0);
  tool_lists_dirty.store(0);
  for (const int32_t request : {TOOL_PAINT_PICTURE_AND_RING, TOOL_PAINT_RING, TOOL_PAINT_PICTURE}) {
    SCOPED_TRACE(request);
    paint(request);
    EXPECT_EQ(current_tool_number, 1);
    EXPECT_EQ(standby_tool_number, 2);
    EXPECT_EQ(current_tool.type, FLAT);
    EXPECT_FLOAT_EQ(current_tool.diameter, 7.0f);
    EXPECT_EQ(tool_lists_dirty.load(), 0) << "no tool was selected";
    for (DirtyFlag& f : tool_list_dirty_flags) EXPECT_EQ(f.load(), 0);
  }
  // A tool from an NC comment stays one: no selection of another pocket clears the mark.
  tool_from_comment = 1;
  current_tool_number = 0;
  paint(TOOL_PAINT_PICTURE_AND_RING);
  EXPECT_EQ(tool_from_comment, 1);
  EXPECT_EQ(current_tool_number, 0);
}

TEST_F(ToolDisplayPainting, TheSpindlePocketIsGreyOthersAreDrawnEmptyOnesShowTheirNumber) {
  std::string caption;
  const QImage image = paint(TOOL_PAINT_PICTURE_AND_RING, &caption);
  // Standby 2: cell 4 shows pocket 1 (in the spindle), the centre pocket 2, cell 10 pocket 7 (empty).
  const RingRect& spindle = layout.cells[4];
  // Asking for more than half of the area leaves room for the text and lines drawn over the grey.
  EXPECT_GT(count_in(image, spindle, 128, 128, 128), spindle.width() * spindle.height() / 2);
  EXPECT_GT(count_in(image, spindle, 255, 0, 0), 0) << "\"Used\" in red";
  const RingRect& centre = layout.cells[TOOL_RING_CENTRE_CELL];
  EXPECT_GT(count_in(image, centre, 255, 255, 255), 20) << "the standby tool is drawn";
  EXPECT_GT(count_in(image, centre, 255, 0, 0), 0) << "\"Ready\" in red";
  // Pocket p lies in cell p + 3 here, as with pocket 1 in cell 4 and pocket 7 in cell 10. SetUp
  // defines tools only up to pocket 6, so this one is empty although it is below the highest
  // magazine number 11.
  const RingRect& empty = layout.cells[10];
  EXPECT_EQ(count_in(image, empty, 255, 255, 255), 0);
  EXPECT_EQ(count_in(image, empty, 255, 0, 0), 0);
  EXPECT_GT(count_in(image, empty, 0, 255, 255), 0) << "the pocket number in the magazine-number colour";
  EXPECT_GT(count_in(image, layout.picture, 255, 255, 255), 20) << "the large picture of tool 1";
  EXPECT_EQ(caption.find("No Tool"), std::string::npos);
  EXPECT_FALSE(caption.empty());
  // The ring alone leaves the picture as it was.
  QImage ring_only(660, 240, QImage::Format_RGB32);
  ring_only.fill(QColor(240, 240, 240));
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&ring_only);
    dlg_paint_tool_display(painter, layout, TOOL_PAINT_RING, dlg_read_tool_display_state(), QFont(), nullptr, nullptr);
  }
  // The image began as plain 240 grey, so a black pixel in this area would mean that the picture
  // had been drawn.
  EXPECT_EQ(count_in(ring_only, layout.picture, 0, 0, 0), 0);
}

TEST_F(ToolDisplayPainting, ACommentToolTurnsTheRingGreyWithTMP) {
  tool_from_comment = 1;
  current_tool_number = 0;
  const QImage image = paint(TOOL_PAINT_RING);
  // No white in any cell means that no tool is drawn, not even in pockets 1 to 6, which still hold
  // their records.
  for (int32_t j = 0; j < TOOL_RING_CELL_COUNT; ++j) {
    const RingRect& c = layout.cells[j];
    EXPECT_EQ(count_in(image, c, 255, 255, 255), 0) << "cell " << j;
    EXPECT_GT(count_in(image, c, 128, 128, 128), c.width() * c.height() / 2) << "cell " << j;
  }
  EXPECT_GT(count_in(image, layout.cells[TOOL_RING_CENTRE_CELL], 255, 0, 0), 0) << "\"TMP\" in red";
}

TEST_F(ToolDisplayPainting, NothingIsDrawnInSilentMode) {
  silent_mode = 1;
  const QImage image = paint(TOOL_PAINT_PICTURE_AND_RING);
  // Put back at once, before the check, because TearDown does not set this global itself.
  silent_mode = 0;
  EXPECT_EQ(pictest::count_rgb(image, 240, 240, 240), 660 * 240);
}

}  // namespace

}  // namespace tool_display_painting_test
