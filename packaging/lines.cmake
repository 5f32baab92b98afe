# The lines of a file of paths, one to a line, as a list. file(STRINGS) would
# split a path at any byte outside ASCII (a home folder named in Cyrillic),
# so the file is read whole; a path holding ";" cannot be a list item, and
# is refused rather than taken for two.
function(orvex_read_lines file out)
  file(READ "${file}" content)
  if(content MATCHES ";")
    message(FATAL_ERROR "${file} names a path holding \";\", which this step cannot handle")
  endif()
  string(REGEX REPLACE "\n+$" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
