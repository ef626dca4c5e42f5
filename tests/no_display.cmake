# The program started where no window can be opened: one line that says it needs a graphical
# display, and exit 1, instead of Qt's abort that blames the installation.
set(cases
  "--unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM|are all unset"
  # A display named but not there (no X server listens on number 9999).
  "DISPLAY=:9999 --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM|DISPLAY=:9999"
  "--unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform|QT_QPA_PLATFORM=no-such-platform")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 env)
  list(GET parts 1 names)
  separate_arguments(env UNIX_COMMAND "${env}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} TESSAMURA_DEBUG=0 ${PROGRAM}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${env}: exit ${rc}, expected 1\n${out}${err}")
  endif()
  if(NOT err MATCHES "^tessamura: needs a graphical display \\([^\n]*\\)\n$")
    message(FATAL_ERROR "${env}: expected one line that asks for a display, got:\n${err}")
  endif()
  string(FIND "${err}" "${names}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${env}: the line does not say \"${names}\":\n${err}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${env}: printed on stdout:\n${out}")
  endif()
endforeach()

# --help and --version answer on the terminal, with no display needed.
foreach(option --help --version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          --unset=QT_QPA_PLATFORM ${PROGRAM} ${option}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "tessamura ${option}: exit ${rc}\n${out}${err}")
  endif()
  if(option STREQUAL "--help" AND NOT out MATCHES "^usage: tessamura \\[FILE\\]\n.*--version")
    message(FATAL_ERROR "tessamura --help prints no usage:\n${out}")
  endif()
  if(option STREQUAL "--version" AND NOT out MATCHES "^tessamura [0-9]+\\.[0-9]+\n$")
    message(FATAL_ERROR "tessamura --version prints no version:\n${out}")
  endif()
endforeach()
