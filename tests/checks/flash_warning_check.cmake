# README.md carries the committed flash report's verdict: its warning line, word
# for word and in bold, as the one mention of flashing lights, when anything
# fails; else the line saying the demo measured below the thresholds.
# Usage: cmake -DREADME=README.md -P flash_warning_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/flash_warning.cmake)
afterglow_flash_warning(warning)
set(below "measured below the WCAG 2.3.1 flash thresholds")
file(READ "${README}" readme)
string(FIND "${readme}" "${below}" says_below)
# Each line that warns of flashing lights: an older warning left beside the new
# one is a second (the option that dims them is no warning).
string(REGEX MATCHALL "[^\n]*contains flashing lights[^\n]*" mentions "${readme}")
list(LENGTH mentions mention_count)
if(warning)
  string(FIND "${readme}" "**${warning}**" says_warning)
  if(says_warning EQUAL -1 OR NOT mention_count EQUAL 1 OR NOT says_below EQUAL -1)
    message(FATAL_ERROR "${README} should carry the flash report's warning, in bold, and no "
                        "other:\n${warning}")
  endif()
elseif(says_below EQUAL -1 OR mention_count GREATER 0)
  message(FATAL_ERROR "${README} should say the demo ${below}, and warn of nothing")
endif()
