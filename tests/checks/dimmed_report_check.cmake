# The committed report of the pictures --dim-flashes presents finds nothing at
# any rate it measured and warns of nothing; make flash-check proves it is
# what the analysis gives today.
# Usage: cmake -DREPORT=docs/flash-report-dimmed.txt -P dimmed_report_check.cmake
file(STRINGS "${REPORT}" rates REGEX "^[0-9/]+ frames/s: ")
file(STRINGS "${REPORT}" passing REGEX "^  failing: 0 intervals ")
file(STRINGS "${REPORT}" warnings REGEX "^Warning: ")
list(LENGTH rates rate_count)
list(LENGTH passing passing_count)
if(rate_count LESS 2 OR NOT passing_count EQUAL rate_count OR warnings)
  message(FATAL_ERROR "${REPORT} should measure 60 and 85 frames/s and find no failing "
                      "interval at either: ${rate_count} rates, ${passing_count} passing, "
                      "warning: ${warnings}")
endif()
