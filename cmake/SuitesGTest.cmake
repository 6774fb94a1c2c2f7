# One CTest entry per GoogleTest suite, each its own process running the
# suite's cases with --gtest_filter=<suite>.*, so a suite's cases share the
# databases its fixture makes once.
#
# Included by the build, it defines ep_gtest_suites(). Run as a script
# (cmake -P) after the program is linked, it writes the program's list of
# suites, which CTest's include file turns into entries.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(_ep_suites_script ${CMAKE_CURRENT_LIST_FILE})

  # ep_gtest_suites(<target> ENVIRONMENT <var=value;...>)
  function(ep_gtest_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "ENVIRONMENT")
    set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "LIST_FILE=${_list}"
              -P ${_ep_suites_script}
      VERBATIM)
    # CTest reads this file; before the program is first built it shows one
    # entry that fails.
    string(CONCAT _content
      "if(NOT EXISTS [[${_list}]])\n"
      "  add_test([[${target}_NOT_BUILT]] [[${target}_NOT_BUILT]])\n"
      "  return()\n"
      "endif()\n"
      "include([[${_list}]])\n"
      "foreach(_suite IN LISTS _suites)\n"
      "  add_test(\"\${_suite}\" [[$<TARGET_FILE:${target}>]] \"--gtest_filter=\${_suite}.*\")\n"
      "  set_tests_properties(\"\${_suite}\" PROPERTIES ENVIRONMENT [[${_arg_ENVIRONMENT}]])\n"
      "endforeach()\n")
    file(GENERATE OUTPUT ${_include} CONTENT "${_content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
  endfunction()
  return()
endif()

execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE _out
                ERROR_VARIABLE _err
                RESULT_VARIABLE _result
                TIMEOUT 60)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests falhou (${_result}):\n${_out}${_err}")
endif()

# A suite's line starts in the first column and ends with "." (typed and
# parameterized suites add "  # ..." after it); its cases follow indented.
string(REPLACE ";" "\\;" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(_suite ${CMAKE_MATCH_1})
    if(NOT _suite MATCHES "(^|/)DISABLED_")
      list(APPEND _suites ${_suite})
    endif()
  endif()
endforeach()
if(NOT _suites)
  message(FATAL_ERROR "${PROGRAM} não listou nenhuma suíte")
endif()
file(WRITE ${LIST_FILE} "set(_suites [[${_suites}]])\n")
