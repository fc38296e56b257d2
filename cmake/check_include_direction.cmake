# Checks that includes point down only: no file of the core (platform to workfiles) includes a
# header of src/view, src/app or src/dialogs, src/view includes none of src/app or src/dialogs, and
# src/dialogs none of src/app.
# Run as: cmake -DZORVEK_SRC_DIR=<project>/src -P check_include_direction.cmake
if(NOT ZORVEK_SRC_DIR)
  message(FATAL_ERROR "ZORVEK_SRC_DIR is not set")
endif()

set(rules
  "platform|view app dialogs"
  "workmodel|view app dialogs"
  "definitions|view app dialogs"
  "nc|view app dialogs"
  "machine|view app dialogs"
  "simulation|view app dialogs"
  "workfiles|view app dialogs"
  "view|app dialogs"
  "dialogs|app")

set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 banned)
  string(REPLACE " " "|" banned_regex "${banned}")
  file(GLOB_RECURSE files "${ZORVEK_SRC_DIR}/${folder}/*.h" "${ZORVEK_SRC_DIR}/${folder}/*.hpp"
       "${ZORVEK_SRC_DIR}/${folder}/*.cpp" "${ZORVEK_SRC_DIR}/${folder}/*.cc")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${banned_regex})/")
    foreach(hit IN LISTS hits)
      file(RELATIVE_PATH rel "${ZORVEK_SRC_DIR}" "${file}")
      string(STRIP "${hit}" hit)
      string(APPEND failures "  src/${rel}: ${hit}\n")
    endforeach()
  endforeach()
endforeach()

# The information panel's model has no toolkit: no Qt header and no app header outside the model.
foreach(name panel_cells panel_format panel_run_values panel_state)
  foreach(ext h cpp)
    set(file "${ZORVEK_SRC_DIR}/app/panel/${name}.${ext}")
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*(<Q|\"(app|dialogs)/)")
    foreach(hit IN LISTS hits)
      if(hit MATCHES "app/panel/(panel_cells|panel_format|panel_run_values|panel_state)\\.h")
        continue()
      endif()
      string(STRIP "${hit}" hit)
      string(APPEND failures "  src/app/panel/${name}.${ext}: ${hit}\n")
    endforeach()
  endforeach()
endforeach()

# The dialogs' model has no toolkit: no Qt header and no header of the dialogs' front-ends.
foreach(name dialog_coordinates dialog_model dialog_numbers dialog_services dialog_table dialog_texts)
  foreach(ext h cpp)
    set(file "${ZORVEK_SRC_DIR}/dialogs/${name}.${ext}")
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*(<Q|\"(app|view|dialogs)/)")
    foreach(hit IN LISTS hits)
      if(hit MATCHES "dialogs/(dialog_coordinates|dialog_model|dialog_numbers|dialog_services|dialog_table|dialog_texts)\\.h")
        continue()
      endif()
      string(STRIP "${hit}" hit)
      string(APPEND failures "  src/dialogs/${name}.${ext}: ${hit}\n")
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes must point down only (core -> no view/app/dialogs; view -> no app/dialogs; dialogs -> no app):\n${failures}")
endif()
message(STATUS "Include direction: all includes point down")
