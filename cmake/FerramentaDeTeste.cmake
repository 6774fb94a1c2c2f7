# ep_sem_ferramenta(<message>): a tool that a CTest entry needs is missing, so
# the entry cannot be registered. Under CI (the variable CI set, as .ci/run
# sets it) the configure step fails: a run that passes must have run every
# entry. Elsewhere the message is shown and the build goes on without it.
function(ep_sem_ferramenta mensagem)
  if(NOT "$ENV{CI}" STREQUAL "")
    message(FATAL_ERROR "${mensagem}; under CI every test entry is required (scripts/deps.sh installs the tools)")
  endif()
  message(STATUS "${mensagem}")
endfunction()
