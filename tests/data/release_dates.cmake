# The dates of the man page, the metainfo release and the change log, as data/ configures them from a release
# date and SOURCE_DATE_EPOCH. Run with -DSOURCE_DIR=<the project's source folder> -DWORK=<a scratch folder>;
# each case configures the real templates in a cmake of its own, with its own environment.

if(DEFINED CASE_OUT)
  # One case: the dates, then the three files made from them.
  include(${SOURCE_DIR}/cmake/ReleaseDates.cmake)
  cindervault_release_dates("${CASE_RELEASE_DATE}")
  configure_file(${SOURCE_DIR}/data/desktop/cindervault.metainfo.xml.in ${CASE_OUT}/metainfo.xml @ONLY)
  configure_file(${SOURCE_DIR}/data/man/cindervault.1.in ${CASE_OUT}/cindervault.1 @ONLY)
  configure_file(${SOURCE_DIR}/data/changelog.in ${CASE_OUT}/changelog @ONLY)
  return()
endif()

# Configures with `epoch` ("-": SOURCE_DATE_EPOCH unset) and `release`; sets result, output and out.
function(configure_case epoch release)
  set_property(GLOBAL APPEND PROPERTY cases "${epoch} ${release}")
  get_property(cases GLOBAL PROPERTY cases)
  list(LENGTH cases number)
  set(out ${WORK}/case${number})
  file(REMOVE_RECURSE ${out})
  if(epoch STREQUAL "-")
    set(environment --unset=SOURCE_DATE_EPOCH)
  else()
    set(environment "SOURCE_DATE_EPOCH=${epoch}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
            -DCASE_OUT=${out} -DCASE_RELEASE_DATE=${release} -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(fail epoch release text)
  message(SEND_ERROR "epoch ${epoch}, release ${release}: ${text}")
  set_property(GLOBAL APPEND PROPERTY failures "${epoch} ${release}")
endfunction()

# Each file carries `date`; the change log's entry is dated `changelog`.
function(check epoch release date changelog)
  configure_case("${epoch}" "${release}")
  if(NOT result EQUAL 0)
    fail("${epoch}" "${release}" "configuration failed: ${output}")
  else()
    file(READ ${out}/metainfo.xml metainfo)
    file(STRINGS ${out}/cindervault.1 title LIMIT_COUNT 1)
    file(READ ${out}/changelog log)
    if(NOT metainfo MATCHES "<release version=\"[^\"]*\" date=\"${date}\"/>")
      fail("${epoch}" "${release}" "the metainfo release is not dated ${date}")
    endif()
    if(NOT title MATCHES "^\\.TH CINDERVAULT 1 \"${date}\" ")
      fail("${epoch}" "${release}" "the man page is not dated ${date}: ${title}")
    endif()
    if(NOT log MATCHES "\n -- [^\n]*  ${changelog}\n")
      fail("${epoch}" "${release}" "the change log entry is not dated ${changelog}: ${log}")
    endif()
  endif()
endfunction()

function(refuses epoch release message)
  configure_case("${epoch}" "${release}")
  if(result EQUAL 0)
    fail("${epoch}" "${release}" "configured, and should have refused")
  elseif(NOT output MATCHES "${message}")
    fail("${epoch}" "${release}" "refused without saying \"${message}\": ${output}")
  endif()
endfunction()

check(- 2026-12-31 2026-12-31 "Thu, 31 Dec 2026 12:00:00 \\+0000")
check("" 2024-02-29 2024-02-29 "Thu, 29 Feb 2024 12:00:00 \\+0000")  # empty counts as unset
check(- 2100-03-01 2100-03-01 "Mon, 01 Mar 2100 12:00:00 \\+0000")   # 2100 has no leap day
check(1700000000 2026-12-31 2023-11-14 "Tue, 14 Nov 2023 22:13:20 \\+0000")
check(0 2026-12-31 1970-01-01 "Thu, 01 Jan 1970 00:00:00 \\+0000")
refuses(yesterday 2026-12-31 "SOURCE_DATE_EPOCH is \"yesterday\": it must be a number of seconds")
refuses(-5 2026-12-31 "SOURCE_DATE_EPOCH is \"-5\"")
refuses(- 2026-02-30 "CINDERVAULT_RELEASE_DATE is \"2026-02-30\", which is no day of the calendar")
refuses(- 31.12.2026 "it must be a date as YYYY-MM-DD")

get_property(cases GLOBAL PROPERTY cases)
get_property(failed GLOBAL PROPERTY failures)
list(LENGTH cases count)
list(LENGTH failed failures)
math(EXPR passed "${count} - ${failures}")
message("${passed} passed, ${failures} failed")
