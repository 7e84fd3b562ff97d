# Writes the build's commit and its date into a header for the About window. Run at every
# build; the header is rewritten only when its text changes, so nothing recompiles
# without cause. Outside a git checkout both read "unknown".
execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%h OUTPUT_VARIABLE commit
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
  set(date "unknown")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%cd --date=short OUTPUT_VARIABLE date
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT changes STREQUAL "")
    string(APPEND commit "+")  # built from a changed tree
  endif()
endif()
set(text "// Generated at build time by app/shell/build_info.cmake.\n#pragma once\n#define KALVOR_BUILD_COMMIT \"${commit}\"\n#define KALVOR_BUILD_DATE \"${date}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
