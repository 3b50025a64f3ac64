# Fails when a file of the shell, its tests and fuzzers included, includes a header of config/:
# config holds PurrBox's data and depends on the shell, never the reverse. The shell's tests build
# their context from their own test application (shell/tests/fixture/test_app.h).
# cmake -DSHELL_DIR=<shell folder> -P no_config_includes.cmake
file(GLOB_RECURSE sources "${SHELL_DIR}/*.h" "${SHELL_DIR}/*.cpp" "${SHELL_DIR}/*.c")
set(breaches "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SHELL_DIR}" "${source}")
  file(STRINGS "${source}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]config/")
  foreach(hit IN LISTS hits)
    string(STRIP "${hit}" hit)
    list(APPEND breaches "shell/${rel}: ${hit}")
  endforeach()
endforeach()
if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR "the shell includes headers of config/ (move the type into shell/):\n  ${text}")
endif()
message(STATUS "no file of the shell includes a header of config/")
