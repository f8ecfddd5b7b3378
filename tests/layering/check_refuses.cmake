# Runs the layer check on a tree that breaks the layers in known ways and fails unless it refuses each of them,
# and nothing more.
#   cmake -DVIOLATION_DIR=<tree> -DQTCORE_INCLUDE=<QtCore include folder> -P check_refuses.cmake
cmake_minimum_required(VERSION 3.25)

# What the check must say of each planted violation.
set(expected
  "newarea/: a folder in no layer"
  "menu/ includes platform/linux/atspi/AtspiBus.h (platform/linux/atspi/)"
  "menu/ includes search/UsageTracker.h (search/)"
  "menu/ includes panel/SearchView.h (panel/)"
  "menu/ includes <QWidget>, which is not QtCore's"
  "menu/ includes <xcb/xcb.h>, which only a Linux backend may"
  "platform/linux/atspi/ includes panel/SearchView.h (panel/)"
  "an include cycle among, or through, util/Tick.h, util/Tock.h")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${VIOLATION_DIR} -DQTCORE_INCLUDE=${QTCORE_INCLUDE}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
  RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_VARIABLE said_out)
# The check's messages are wrapped at word boundaries: compare them with blanks made single.
string(REGEX REPLACE "[ \t\r\n]+" " " said "${said}")
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree that breaks the layers")
endif()
set(missing 0)
foreach(violation IN LISTS expected)
  string(FIND "${said}" "${violation}" at)
  if(at LESS 0)
    message(SEND_ERROR "the layer check did not refuse: ${violation}")
    math(EXPR missing "${missing} + 1")
  endif()
endforeach()
list(LENGTH expected count)
string(FIND "${said}" " ${count} violation(s) of the layers" at)
if(at LESS 0)
  message(SEND_ERROR "the layer check refused other than the ${count} planted violations: ${said}")
  math(EXPR missing "${missing} + 1")
endif()
if(missing GREATER 0)
  message(FATAL_ERROR "the layer check let ${missing} planted violation(s) pass")
endif()
message(STATUS "the layer check refuses each of the ${count} planted violations")
