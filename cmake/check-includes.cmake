# Refuses an include that climbs out of its folder with "..": it is found
# beside the including file, past the include roots that keep each layer to
# the folders it may see. Run as cmake -DSTAMP=... -DSOURCES=a;b;c -P.
set(found "")
foreach(source ${SOURCES})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.[/\\\\]")
  foreach(line ${lines})
    string(APPEND found "${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include climbs with \"..\"; write it from src/ instead:\n${found}")
endif()
file(TOUCH "${STAMP}")
