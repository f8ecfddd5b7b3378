# The dates the installed files carry: the man page's, the metainfo release's and the change log entry's.
# They are the release's, so a package built on another day is the same; SOURCE_DATE_EPOCH, when set in the
# environment and not empty, wins (Debian's rule for reproducible builds).
#
# cindervault_release_dates(<YYYY-MM-DD>) sets, in the caller's scope, CINDERVAULT_DATE (YYYY-MM-DD) and
# CINDERVAULT_CHANGELOG_DATE (RFC 2822; of a release date, at 12:00:00 +0000 that day). A release date that
# is no day of the calendar, or a SOURCE_DATE_EPOCH that is not a count of seconds, stops the configuration.

# Formats `epoch` as string(TIMESTAMP) does the time SOURCE_DATE_EPOCH names.
function(_cindervault_format_epoch out epoch format)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP text "${format}" UTC)
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Noon UTC of `date` (YYYY-MM-DD, from 1970 on), in seconds since 1970-01-01 00:00:00 UTC.
function(_cindervault_noon_epoch out date)
  if(NOT date MATCHES "^(19[7-9][0-9]|[2-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "CINDERVAULT_RELEASE_DATE is \"${date}\": it must be a date as YYYY-MM-DD, 1970 or later")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  string(REGEX REPLACE "^0" "" month "${month}")  # a leading zero would read as octal
  string(REGEX REPLACE "^0" "" day "${day}")
  # Days from the civil date: years counted from March, so that the leap day ends one.
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy} - 719468")
  math(EXPR epoch "${days} * 86400 + 12 * 3600")
  # A day the month does not have (02-30, 13-01, 04-00) comes out as another date.
  _cindervault_format_epoch(again "${epoch}" "%Y-%m-%d")
  if(NOT again STREQUAL date)
    message(FATAL_ERROR "CINDERVAULT_RELEASE_DATE is \"${date}\", which is no day of the calendar")
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

function(cindervault_release_dates release_date)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  string(LENGTH "${epoch}" digits)
  if(digits EQUAL 0)
    _cindervault_noon_epoch(epoch "${release_date}")
  elseif(NOT epoch MATCHES "^[0-9]+$" OR digits GREATER 11)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${epoch}\": it must be a number of seconds since "
                        "1970-01-01 00:00:00 UTC (as `date +%s` prints), or unset to date the files from "
                        "CINDERVAULT_RELEASE_DATE")
  endif()
  _cindervault_format_epoch(date "${epoch}" "%Y-%m-%d")
  _cindervault_format_epoch(changelog "${epoch}" "%a, %d %b %Y %H:%M:%S +0000")
  set(CINDERVAULT_DATE "${date}" PARENT_SCOPE)
  set(CINDERVAULT_CHANGELOG_DATE "${changelog}" PARENT_SCOPE)
endfunction()
