# Runs one test program with an empty folder of its own for its scratch
# directories (CORVEX_TEST_TMPDIR, which tests/support/files.cpp takes before
# TMPDIR) and fails when the program leaves anything in it: its scratch
# directories, including those of death tests that ended by a fatal stop, must
# all be gone.
#
# cmake -DPROGRAM=... -DFOLDER=... [-DEMULATOR=...] -P leaves_nothing.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -E env CORVEX_TEST_TMPDIR=${FOLDER} ${EMULATOR} ${PROGRAM} --gtest_brief=1
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${status}")
endif()
file(GLOB left ${FOLDER}/*)
file(REMOVE_RECURSE ${FOLDER})
if(left)
  message(FATAL_ERROR "${PROGRAM} left behind: ${left}")
endif()
