# Precompiled headers for the targets whose sources spend most of their compile time reading the
# same large headers: the GoogleTest suites and the Qt code of the window and its tests. The headers
# are only read earlier; every source still includes what it uses (the embedding check builds the
# core without them).
#
# zorvek_precompile(<target> [GTEST] [QT]): the standard headers most sources use, plus GoogleTest
# and/or the Qt widget headers.
function(zorvek_precompile target)
  if(NOT ZORVEK_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;QT" "" "")
  set(headers <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
              <functional> <memory> <string> <vector>)
  if(arg_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(arg_QT)
    list(APPEND headers <QApplication> <QCheckBox> <QDialog> <QGridLayout> <QImage> <QKeyEvent> <QLabel>
                        <QLineEdit> <QPainter> <QPushButton> <QString> <QTimer> <QWidget>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
