# Precompiled headers for the targets whose sources spend most of their compile time reading the
# same large headers: the GoogleTest suites and the Qt code of the window and its tests. The headers
# are only read earlier; every source still includes what it uses. The core and the view, which
# read only standard headers, have none: mapping a large header image into every compiler costs
# more than it saves on virtual machines where a page fault is dear.
#
# zorvek_precompile(<target> [GTEST] [QT]): the standard headers most sources use, plus GoogleTest
# and/or the Qt widget headers.
set(ZORVEK_PCH_ANCHOR ${CMAKE_CURRENT_LIST_DIR}/precompiled_headers_anchor.cpp)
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
  # The GoogleTest suites share one set of precompiled headers, one for those with Qt and one for
  # those without, made by a target of their own that defines none of the suites' own macros (the
  # compiler refuses a header compiled with a macro that a suite defines otherwise).
  if(arg_GTEST)
    set(shared zorvek_pch_gtest)
    if(arg_QT)
      set(shared zorvek_pch_gtest_qt)
    endif()
    if(NOT TARGET ${shared})
      add_library(${shared} OBJECT ${ZORVEK_PCH_ANCHOR})
      target_link_libraries(${shared} PRIVATE GTest::gtest)
      if(arg_QT)
        target_link_libraries(${shared} PRIVATE Qt6::Widgets)
      endif()
      zorvek_test_code(${shared})
      target_precompile_headers(${shared} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${shared})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# zorvek_test_code(<target>...): the test programs' own sources are compiled with
# ZORVEK_TEST_CODE_FLAGS added after the build type's flags (scripts/configure.sh sets -O0 there:
# the code under test keeps its own optimisation, and the suites, which are mostly expanded
# assertion macros, compile in half the time).
function(zorvek_test_code)
  if(ZORVEK_UNITY_TESTS)
    # Each suite file holds its tests and helpers in a namespace named after the file, so that the
    # files of one compiler run keep apart. GCC warns of a fixture in an anonymous namespace once
    # its file is included into another: not a fault there.
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZORVEK_UNITY_TESTS_BATCH})
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endforeach()
  endif()
  if(NOT ZORVEK_TEST_CODE_FLAGS)
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${ZORVEK_TEST_CODE_FLAGS}")
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${flags})
  endforeach()
endfunction()
