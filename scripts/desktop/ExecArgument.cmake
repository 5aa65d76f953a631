# desktop_exec_argument(PATH OUT): PATH as an argument of a desktop entry's Exec key. A path
# with none of the characters the desktop-entry rules reserve stands as it is; one with any is
# quoted, with ", `, $ and \ escaped inside the quotes. "%" is doubled, then every backslash
# doubled again, for the string escape the entry applies before its quoting.
function(desktop_exec_argument path out)
  string(REPLACE "%" "%%" argument "${path}")
  if(argument MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\n" "\\n" argument "${argument}")
  string(REPLACE "\t" "\\t" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()
