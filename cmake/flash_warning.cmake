# The warning viewers read before the first frame comes from the committed
# flash report (docs/flash-report.txt, written by afterglow-render
# --flash-report): its last line when that starts "Warning: ", or nothing when
# the demo measured below the thresholds. No figure of it is typed anywhere
# else.
set(AFTERGLOW_FLASH_REPORT ${CMAKE_CURRENT_LIST_DIR}/../docs/flash-report.txt)

function(afterglow_flash_warning out)
  file(STRINGS "${AFTERGLOW_FLASH_REPORT}" found REGEX "^Warning: ")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# `text` broken between words into lines of at most `width` characters.
function(afterglow_wrap_text text width out)
  string(REPLACE " " ";" words "${text}")
  set(done "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND done "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${done}${line}" PARENT_SCOPE)
endfunction()

# Every failing interval of the committed report, at any frame rate, as a list
# of "FROM_MS,TO_MS": what --dim-flashes dims.
function(afterglow_flash_stretches out)
  file(STRINGS "${AFTERGLOW_FLASH_REPORT}" lines
       REGEX "^ +[0-9]+\\.[0-9]+ +[0-9]+\\.[0-9]+ +[0-9]+(-[0-9]+)? +(general|red) ")
  set(stretches "")
  set(ms "([0-9]+)\\.([0-9][0-9][0-9])")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^ +${ms} +${ms}" found "${line}")
    # "1" before the thousandths keeps math() from reading 050 as octal.
    math(EXPR from "${CMAKE_MATCH_1} * 1000 + 1${CMAKE_MATCH_2} - 1000")
    math(EXPR to "${CMAKE_MATCH_3} * 1000 + 1${CMAKE_MATCH_4} - 1000")
    list(APPEND stretches "${from},${to}")
  endforeach()
  set(${out} "${stretches}" PARENT_SCOPE)
endfunction()
