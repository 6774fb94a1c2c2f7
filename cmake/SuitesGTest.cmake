# One CTest entry per GoogleTest suite, each its own process running the
# suite's cases with --gtest_filter=<suite>.*, so a suite's cases share the
# databases its fixture makes once.
#
# Included by the build, it defines ep_gtest_suites().
# Run as a script (cmake -P) after the program is linked, it writes the
# program's list of suites, which CTest's include file turns into entries.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(_ep_suites_script ${CMAKE_CURRENT_LIST_FILE})

  # ep_gtest_suites(<target> ENVIRONMENT <var=value;...> TIMEOUT <seconds>
  #                 [LIMITES <suite>=<seconds>;...])
  # Each suite's entry fails once it runs past its limit (CTest names it):
  # TIMEOUT, or the suite's own in LIMITES; both through ep_limite_teste
  # (CMakeLists.txt). A
  # suite LIMITES names that the program does not list is an entry that fails,
  # "<suite>_LIMITE_SEM_SUITE".
  function(ep_gtest_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 _arg "" "TIMEOUT" "ENVIRONMENT;LIMITES")
    ep_limite_teste(_padrao ${_arg_TIMEOUT})
    set(_limites "")
    foreach(_par IN LISTS _arg_LIMITES)
      if(NOT _par MATCHES "^([^=]+)=([0-9]+)$")
        message(FATAL_ERROR "ep_gtest_suites(${target}): limite \"${_par}\" não é <suíte>=<segundos>")
      endif()
      ep_limite_teste(_s ${CMAKE_MATCH_2})
      list(APPEND _limites "${CMAKE_MATCH_1}=${_s}")
    endforeach()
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
      "set(_limites [[${_limites}]])\n"
      "foreach(_suite IN LISTS _suites)\n"
      "  set(_limite ${_padrao})\n"
      "  foreach(_par IN LISTS _limites)\n"
      "    if(_par MATCHES \"^\${_suite}=([0-9]+)$\")\n"
      "      set(_limite \${CMAKE_MATCH_1})\n"
      "    endif()\n"
      "  endforeach()\n"
      "  add_test(\"\${_suite}\" [[$<TARGET_FILE:${target}>]] \"--gtest_filter=\${_suite}.*\")\n"
      "  set_tests_properties(\"\${_suite}\" PROPERTIES ENVIRONMENT [[${_arg_ENVIRONMENT}]] TIMEOUT \${_limite})\n"
      "endforeach()\n"
      "foreach(_par IN LISTS _limites)\n"
      "  string(REGEX REPLACE \"=.*\" \"\" _nome \"\${_par}\")\n"
      "  list(FIND _suites \"\${_nome}\" _achada)\n"
      "  if(_achada EQUAL -1)\n"
      "    add_test(\"\${_nome}_LIMITE_SEM_SUITE\" \"\${_nome}_LIMITE_SEM_SUITE\")\n"
      "  endif()\n"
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
