# Writes the bash completion of ivrdesk-cli from the program itself ("completion bash"), so the
# completion and the program never disagree. Called by the build with PROGRAM and OUTPUT set.
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${PROGRAM} completion bash
    OUTPUT_FILE "${OUTPUT}.new" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} completion bash failed: ${status}")
endif()
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
