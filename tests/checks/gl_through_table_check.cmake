# Every GL call goes through the table (gl/gl.h): no library but the table's
# own names a GL entry point. The native build links the system's GL, so such
# a call works here, unseen by the seek's silence, and fails to link in the
# Linux download, which loads GL at run time.
#   cmake -DNM=nm "-DLIBRARIES=a.a;b.a" -P gl_through_table_check.cmake
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} -u ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -u ${library} failed: ${errors}")
  endif()
  string(REGEX MATCHALL "[ \t\n]gl[A-Z][A-Za-z0-9_]*" found "${symbols}")
  list(TRANSFORM found STRIP)
  list(REMOVE_DUPLICATES found)
  if(found)
    get_filename_component(name ${library} NAME)
    list(JOIN found ", " names)
    message(SEND_ERROR "${name} calls GL outside the table: ${names}")
  endif()
endforeach()
