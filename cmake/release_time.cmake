# The time that every date in a package is set to, so that two builds of one
# tree pack the same bytes:
#   1. SOURCE_DATE_EPOCH, when the environment gives it;
#   2. else the last commit's time, when the source is a git work tree of its
#      own (not a folder inside someone else's repository);
#   3. else the newest entry of CHANGELOG.md, "## VERSION (YYYY-MM-DD HH:MM)"
#      in UTC, as Debian's tools take it from the newest change log entry: a
#      release tarball or a distribution's build has no git history.
# Included, it defines tarnex_release_time(SOURCE_DIR VARIABLE). Run as a
# script, it prints the time in seconds since 1970:
#   cmake -DTARNEX_SOURCE_DIR=DIR -P cmake/release_time.cmake

# Days from 1970-01-01 to a date of the proleptic Gregorian calendar, counted
# in 400-year eras from a year that starts in March, so that the leap day
# ends the year: 2026-12-12 is day 20,799.
function(tarnex_days_from_civil year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

function(tarnex_changelog_time source_dir out)
  file(STRINGS "${source_dir}/CHANGELOG.md" headings REGEX "^## ")
  list(GET headings 0 newest)
  if(NOT newest MATCHES "^## [0-9.]+ \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ([0-9][0-9]):([0-9][0-9])\\)$")
    message(FATAL_ERROR "CHANGELOG.md: the newest release heading is not \"## VERSION (YYYY-MM-DD HH:MM)\": ${newest}")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  set(hour ${CMAKE_MATCH_4})
  set(minute ${CMAKE_MATCH_5})
  tarnex_days_from_civil(${year} ${month} ${day} days)
  math(EXPR seconds "${days} * 86400 + ${hour} * 3600 + ${minute} * 60")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(tarnex_release_time source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND git -C "${source_dir}" rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed)
    get_filename_component(top "${top}" REALPATH)
    get_filename_component(source_real "${source_dir}" REALPATH)
  endif()
  if(NOT failed AND top STREQUAL source_real)
    execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(epoch MATCHES "^[0-9]+$")
      set(${out} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  tarnex_changelog_time("${source_dir}" epoch)
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tarnex_release_time("${TARNEX_SOURCE_DIR}" epoch)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${epoch}")
endif()
