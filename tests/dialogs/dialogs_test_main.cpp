// Test main of the dialog tests: a QGuiApplication on the offscreen platform, so that images can be
// painted with text and no display is needed.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    // The application took the environment's locale; the program sets its numeric part back to C
    // and its character classes to C.UTF-8 (app_keep_c_numbers), and so do the tests of what its
    // dialogs show.
    std::setlocale(LC_NUMERIC, "C");
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C");
    return RUN_ALL_TESTS();
}
