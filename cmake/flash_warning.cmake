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
