# Fails when a C++ file of the project differs from what clang-format makes of it with the committed
# .clang-format. The formatting is clang-format 14's (Debian 12); another version formats some constructs
# otherwise, so it is refused rather than trusted.
#   cmake -DSOURCE_DIR=<project> -DCLANG_FORMAT=<program> -P check_format.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format 14 is not installed (scripts/bootstrap installs it)")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
  message(FATAL_ERROR "${CLANG_FORMAT} is not clang-format 14: ${version}")
endif()

set(files "")
foreach(folder src tests bench tools)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
list(LENGTH files count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE said)
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]+: error: code should be clang-formatted" differing "${said}")
  string(REGEX REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted" "" differing "${differing}")
  list(REMOVE_DUPLICATES differing)
  string(REPLACE ";" "\n  " differing "${differing}")
  message(FATAL_ERROR "differ from .clang-format (fix with clang-format -i):\n  ${differing}")
endif()
message(STATUS "${count} C++ files match .clang-format")
