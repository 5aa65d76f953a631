# The desktop entry's Exec argument for install paths: bare where nothing needs quoting (a
# launcher then sees the very command it will run), quoted and escaped where the desktop-entry
# rules ask. Run as `cmake -DSOURCE=<checkout> -P ExecArgumentTest.cmake`.
include(${SOURCE}/scripts/desktop/ExecArgument.cmake)
set(failures 0)
# Each pair: the path, then the Exec argument expected.
set(cases
  "/usr/bin/tarnwick" "/usr/bin/tarnwick"
  "/home/me/.local/bin/tarnwick" "/home/me/.local/bin/tarnwick"
  "/opt/t-1.0_b+c,d=e@f/tarnwick" "/opt/t-1.0_b+c,d=e@f/tarnwick"
  "/home/my name/tarnwick" "\"/home/my name/tarnwick\""
  "/home/it's/tarnwick" "\"/home/it's/tarnwick\""
  "/home/~me/tarnwick" "\"/home/~me/tarnwick\""
  "/home/a(1)/tarnwick" "\"/home/a(1)/tarnwick\""
  "/home/x$y/tarnwick" "\"/home/x\\\\$y/tarnwick\""
  "/home/a`b/tarnwick" "\"/home/a\\\\`b/tarnwick\""
  "/home/q\"/tarnwick" "\"/home/q\\\\\"/tarnwick\""
  "/home/a\\b/tarnwick" "\"/home/a\\\\\\\\b/tarnwick\""
  "/home/100%/tarnwick" "/home/100%%/tarnwick"
  "/home/100% x/tarnwick" "\"/home/100%% x/tarnwick\""
  "/home/釣果/tarnwick" "/home/釣果/tarnwick")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} path)
  list(GET cases ${j} expected)
  desktop_exec_argument("${path}" argument)
  if(NOT argument STREQUAL expected)
    message("FAIL: ${path} gave ${argument}, expected ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
math(EXPR cases_run "${count} / 2")
message("${cases_run} cases, ${failures} failures")
if(failures GREATER 0)
  message(FATAL_ERROR "the Exec argument is wrong")
endif()
