# Puts the delivered empty library beside the programs when none is there. Run by the build as
# cmake -DCLI=<morvane-cli> -DDIR=<build dir> -P MakeLibrary.cmake; an existing Pic.mdb is never touched.
if(NOT EXISTS "${DIR}/Pic.mdb")
  execute_process(COMMAND "${CLI}" --library "${DIR}" init RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "morvane-cli init failed (${result})")
  endif()
endif()
