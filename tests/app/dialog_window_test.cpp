// The QDialog front-end of a dialog model on a sample dialog: typed fields, a radio group and a
// check box reach the model; Cancel stores nothing; Return in an expression field evaluates it and
// OK stores; a refused OK warns and keeps the dialog open; the title and topmost flag follow the
// model and the language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/dialog_window.h"
#include "platform/platform.h"
#include "platform/shell_values.h"

namespace dialog_window_test {

namespace {

// The numbers are also part of the widgets' object names, which the finders in Window build:
// field_1001, choice_1002_1, check_1003.
enum { RATE = 1001, MODE = 1002, FLAG = 1003 };

// The start values give a dialog that OK would accept as it stands: a rate above 0, and the flag
// set so that the rate field is enabled.
struct Sample {
  double rate = 1.5;
  int32_t mode = 0;
  int32_t flag = 1;
};

// The model is bound to the fields of the Sample by address, so the Sample must outlive the
// Window; each test declares it first.
struct Window {
  DialogModel m;
  // Owned here, as it has no Qt parent. The destructor's body deletes it before the members go, so
  // the model still exists at that moment.
  DialogWindow* w = nullptr;
  explicit Window(Sample& s) {
    m.title_en = "Sample";
    m.title_ja = "見本";
    m.topmost = 1;
    dlg_bind_number(m, RATE, &s.rate, "%8.3f");
    dlg_mark_expression(m, RATE);
    dlg_bind_choice(m, MODE, &s.mode);
    dlg_bind_choice(m, FLAG, &s.flag);
    // Ties the rate field to the check box: choice 1 enables it, choice 0 greys it.
    m.rules = [](DialogModel& d, int32_t) { dlg_set_enabled(d, RATE, dlg_choice(d, FLAG)); };
    m.check = [](DialogModel& d) {
      // Judges the dialog's own copy, as s.rate keeps its old value until OK stores.
      if (dlg_copy(d, RATE) > 0) return 1;
      dlg_show_warning("The rate must be above 0.", "倍率は0より大きくしてください。");
      return 0;
    };
    w = new DialogWindow(m, nullptr);
    // The grid installs itself on w, which becomes the parent of the widgets added; that is why
    // findChild finds them and deleting w frees them.
    auto* grid = new QGridLayout(w);
    grid->addWidget(w->label("Rate", "倍率"), 0, 0);
    grid->addWidget(w->number_field(RATE), 0, 1);
    grid->addWidget(w->radio_button(MODE, 0, "Machine Coordinate", "機械座標系"), 1, 0);
    grid->addWidget(w->radio_button(MODE, 1, "Workpiece Coordinate", "ワーク座標系"), 1, 1);
    grid->addWidget(w->check_box(FLAG, "Use the rate", "倍率を使う"), 2, 0);
    grid->addWidget(w->ok_cancel_buttons(), 3, 0, 1, 2);
  }
  ~Window() { delete w; }
  QLineEdit* field() { return w->findChild<QLineEdit*>(QStringLiteral("field_%1").arg(RATE)); }
  QRadioButton* radio(int v) { return w->findChild<QRadioButton*>(QStringLiteral("choice_%1_%2").arg(MODE).arg(v)); }
  QCheckBox* check() { return w->findChild<QCheckBox*>(QStringLiteral("check_%1").arg(FLAG)); }
  QPushButton* button(const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
  // Selecting all first makes the keys replace the formatted text; otherwise "9" would be inserted
  // into "   1.500".
  void type(const char* text) {
    field()->setFocus();
    field()->selectAll();
    QTest::keyClicks(field(), QString::fromUtf8(text));
  }
  // Runs the dialog; the steps act while it is open.
  int32_t run(const std::function<void()>& steps) {
    // The timer fires only once the event loop inside w->run() turns, so the steps find the dialog
    // open.
    QTimer::singleShot(0, w, [this, steps] {
      steps();
      // Without this the run would never return and the test would hang.
      if (w->isVisible()) w->reject();  // a step that forgot to end the dialog
    });
    return w->run();
  }
};

struct DialogWindowTest : testing::Test {
  int32_t kept_english = 0;
  void SetUp() override {
    kept_english = ui_english;
    record_messages();
  }
  void TearDown() override {
    ui_english = kept_english;
    plat_set_message_handler(nullptr);
  }
};

TEST_F(DialogWindowTest, CancelAfterEditsStoresNothing) {
  Sample s;
  ui_english = 1;
  Window d(s);
  bool shown_right = false, radios_follow = false, greyed = false;
  EXPECT_EQ(d.run([&] {
    // The format "%8.3f" pads 1.5 to eight characters, hence the three leading spaces.
    shown_right = d.w->windowTitle() == QStringLiteral("Sample") && (d.w->windowFlags() & Qt::WindowStaysOnTopHint) != 0 &&
                  d.field()->text() == QStringLiteral("   1.500") && d.radio(0)->isChecked() && d.check()->isChecked() &&
                  d.check()->text() == QStringLiteral("Use the rate");
    // Typed before the check box is cleared, because a disabled field takes no keys.
    d.type("9");
    QTest::mouseClick(d.radio(1), Qt::LeftButton);
    radios_follow = d.radio(1)->isChecked() && !d.radio(0)->isChecked();
    QTest::mouseClick(d.check(), Qt::LeftButton);
    greyed = !d.field()->isEnabled();
    QTest::mouseClick(d.button("cancel"), Qt::LeftButton);
  }), 0);
  EXPECT_TRUE(shown_right);
  EXPECT_TRUE(radios_follow);
  EXPECT_TRUE(greyed);
  EXPECT_EQ(s.rate, 1.5);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.flag, 1);
  EXPECT_EQ(d.m.result, 0);
}

TEST_F(DialogWindowTest, ReturnInAnExpressionFieldEvaluatesItAndOkStores) {
  Sample s;
  Window d(s);
  EXPECT_EQ(d.run([&] {
    d.type(" 12.5 * 2");
    QTest::mouseClick(d.radio(1), Qt::LeftButton);
    // No step presses OK: had Return not ended the dialog, run would have rejected it and returned
    // 0 instead of 1.
    QTest::keyClick(d.field(), Qt::Key_Return);
  }), 1);
  EXPECT_EQ(s.rate, 25.0);
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(d.field()->text(), QStringLiteral("  25.000"));
}

TEST_F(DialogWindowTest, ARefusedOkWarnsAndKeepsTheDialogOpen) {
  Sample s;
  ui_english = 0;
  Window d(s);
  bool still_open = false;
  size_t warnings = 0;
  EXPECT_EQ(d.run([&] {
    d.type("abc");
    QTest::mouseClick(d.button("ok"), Qt::LeftButton);
    still_open = d.w->isVisible();
    // Counted before the second OK, so the one warning belongs to the refused press.
    warnings = recorded_messages.size();
    d.type("4");
    QTest::mouseClick(d.button("ok"), Qt::LeftButton);
  }), 1);
  EXPECT_TRUE(still_open);
  ASSERT_EQ(warnings, 1u);
  EXPECT_EQ(recorded_messages[0], "警告: 倍率は0より大きくしてください。");
  EXPECT_EQ(d.w->windowTitle(), QString::fromUtf8("見本"));
  EXPECT_EQ(s.rate, 4.0);
}

}  // namespace

}  // namespace dialog_window_test
