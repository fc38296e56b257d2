// The English caption file reader and the command bar and tool label texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/app_captions.h"
#include "app/app_menu_table.h"
#include "platform/shell_values.h"

namespace captions_test {

namespace {

// The rewind lets the reader start at the first byte. The caller closes the stream, which also
// deletes the temporary file.
FILE* open_text(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// The captions and labels are globals that the tests overwrite, so they are reset on both sides of
// each test.
struct CaptionFixture : testing::Test {
  void SetUp() override { app_reset_captions(); }
  void TearDown() override { app_reset_captions(); }
};

}  // namespace

TEST_F(CaptionFixture, LineKindsAndTextsOfMenuCaptions) {
  // The leading characters decide the kind. In the fifth row the comment, the empty lines and the
  // letter line are passed over, and the blank before "[Taken]" makes it a one-blank caption that
  // keeps its brackets.
  struct Row {
    const char* file;
    int32_t kind;
    const char* text;
  } rows[] = {
      {"[&File]\n", CAPTION_BRACKET, "&File"},
      {"[&File]\r\n", CAPTION_BRACKET, "&File"},
      {" &Open\n", CAPTION_ONE_BLANK, "&Open"},
      {"  &Nested item\n", CAPTION_TWO_BLANKS, "&Nested item"},
      {"#comment\n\n\r\nLetter line\n [Taken]\n", CAPTION_ONE_BLANK, "[Taken]"},
      {"[No end bracket", CAPTION_BRACKET, "No end bracket"},
      {"#only comments\nText\n", CAPTION_END, ""},
  };
  for (const Row& r : rows) {
    FILE* f = open_text(r.file);
    // A non-empty start value shows that the text is cleared when the file ends without a caption.
    std::string text = "stale";
    EXPECT_EQ(app_read_caption_line(f, text), r.kind) << r.file;
    EXPECT_EQ(text, r.text) << r.file;
    std::fclose(f);
  }
}

TEST_F(CaptionFixture, CommentAndLetterLinesDoNotShiftCaptionsButLetterLinesAreCommandBarLines) {
  FILE* f = open_text("[A]\n#x\n\nword\n B\n  C\nTitle\n#skip\nAbcdefgh\n");
  CaptionFileContents c;
  // Three captions are asked for, so A, B and C end the menu part and the letter lines after them
  // go to the command bar. The result is 0, yet what was read up to the end stays in the contents.
  EXPECT_EQ(app_read_caption_file(f, 3, c), 0);  // the command bar lines run out
  std::fclose(f);
  ASSERT_EQ(c.menu_captions.size(), 3u);
  EXPECT_EQ(c.menu_captions[0], "A");
  EXPECT_EQ(c.menu_captions[1], "B");
  EXPECT_EQ(c.menu_captions[2], "C");
  // "word" stands before the last menu caption and "#skip" is a comment, so neither is among the
  // command bar lines.
  ASSERT_EQ(c.command_bar_lines.size(), 2u);
  EXPECT_EQ(c.command_bar_lines[0], "Title");
  EXPECT_EQ(c.command_bar_lines[1], "Abcdefgh");
}

TEST_F(CaptionFixture, ButtonCaptionReplacesFourCharactersAndKeepsTheSuffix) {
  // A line's place in the list is the index of the caption it replaces. "In" has fewer than four
  // characters and is not padded before its suffix.
  app_apply_command_bar_lines({"Menu", "Home", "Full", "Zoom", "In"});
  EXPECT_EQ(command_bar_captions[0], "Menu");
  EXPECT_EQ(command_bar_captions[1], "Home(&R)");
  EXPECT_EQ(command_bar_captions[3], "Zoom(&Z)");  // was "ｽﾞｰﾑ(&Z)": four half-width characters
  EXPECT_EQ(command_bar_captions[4], "In(&W)");
  EXPECT_EQ(command_bar_captions[5], "縮小(&S)");  // no line: the built-in text stays
  EXPECT_EQ(command_bar_captions[21], "保存(&B)");
  // Four columns: two full-width characters, or four half-width ones.
  app_apply_command_bar_lines({"Menu", "表示画面", "ｽﾞｰﾑｲﾝ"});
  EXPECT_EQ(command_bar_captions[1], "表示(&R)");
  EXPECT_EQ(command_bar_captions[2], "ｽﾞｰﾑ(&F)");
}

TEST_F(CaptionFixture, LongTitleIsCutAtItsSlotOnACharacterBoundary) {
  app_apply_command_bar_lines({"Commands and more", "ABCDEFGH"});
  EXPECT_EQ(command_bar_captions[0], "Commands");  // 8 bytes
  EXPECT_EQ(command_bar_captions[1], "ABCD(&R)");  // the next slot is untouched by the title
  app_apply_command_bar_lines({"メニュー表示"});  // 3 bytes a character: 2 fit in 8 bytes
  EXPECT_EQ(command_bar_captions[0], "メニ");
  // The limit is an upper bound: two characters take 6 bytes, and a third would need 9.
  EXPECT_LE(command_bar_captions[0].size(), static_cast<size_t>(COMMAND_BAR_TITLE_MAX_BYTES));
}

TEST_F(CaptionFixture, EnglishToolLabels) {
  // The built-in label is checked first, so that the English one below is seen to come from the
  // call.
  EXPECT_EQ(tool_parameter_labels[0], "直径");
  app_apply_english_tool_labels();
  EXPECT_EQ(tool_parameter_labels[0], "Dia");
  EXPECT_EQ(tool_parameter_labels[6], " H");
  EXPECT_EQ(tool_parameter_labels[8], "TopR");  // kept
  EXPECT_EQ(tool_parameter_labels[17], " Hi");
  EXPECT_EQ(tool_parameter_labels[24], "MaxD");
}

TEST_F(CaptionFixture, CaptionFileInTheProgramFolderOnlyIsFound) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "zorvek_cap_XXXXXX").string();
  // mkdtemp writes the final name into pattern, so root is taken from it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "program");
  fs::create_directories(root / "work");
  // The temporary stream closes at the end of this statement, so the caption is on disk before the
  // file is opened for reading.
  std::ofstream(root / "program" / APP_CAPTION_FILE_NAME) << "[X]\n";
  // The working folder holds no caption file, so the first open must fail and leave ui_english at
  // 0. Only the folder passed in the second call has one.
  fs::current_path(root / "work");
  ui_english = 0;
  EXPECT_EQ(app_open_english_caption_file((root / "work").string() + "/"), nullptr);
  EXPECT_EQ(ui_english, 0);
  EXPECT_NE(app_open_english_caption_file((root / "program").string() + "/"), nullptr);
  EXPECT_EQ(ui_english, 1);
  app_close_caption_file();
  // The working folder is restored before the tree is removed, since later tests would otherwise
  // start in a deleted folder.
  fs::current_path(previous);
  fs::remove_all(root);
  ui_english = 0;
}

TEST_F(CaptionFixture, ShippedCaptionFileCoversTheWholeMenuAndCommandBar) {
  FILE* f = std::fopen(ZORVEK_RESOURCES_DIR "/zorvek5.mes", "rb");
  ASSERT_NE(f, nullptr);
  CaptionFileContents c;
  // A result of 1 means the command bar lines did not run out, unlike the short file above that
  // gives 0.
  EXPECT_EQ(app_read_caption_file(f, static_cast<size_t>(app_menu_caption_count()), c), 1);
  std::fclose(f);
  EXPECT_EQ(c.menu_captions.front(), "&NC Data");
  // The last entries matter most: one caption too many or too few in the file would shift them.
  EXPECT_EQ(c.menu_captions.back(), "&Version / Environment");
  EXPECT_EQ(c.command_bar_lines.front(), "Menu");
  EXPECT_EQ(c.command_bar_lines.back(), "Save");
}

}  // namespace captions_test
