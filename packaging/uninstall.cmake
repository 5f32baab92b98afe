# `cmake --build build --target uninstall`: removes what `cmake --install`
# laid, by its install_manifest.txt, and then the folders it made, each only
# when empty. A link is removed as a link. Nothing else is touched: not the
# per-user folder of the installed program (~/.local/share/Orvex), not a file
# of the user's own in a folder the install made (that folder stays).
#
# In: ORVEX_MANIFEST, ORVEX_FOLDERS_RECORD.
if(NOT EXISTS "${ORVEX_MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: no ${ORVEX_MANIFEST} (run cmake --install with this build folder first)")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/lines.cmake")
orvex_read_lines("${ORVEX_MANIFEST}" files)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR (EXISTS "${file}" AND NOT IS_DIRECTORY "${file}"))
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "could not remove ${file}")
    endif()
  elseif(NOT EXISTS "${file}")
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
set(kept)
if(EXISTS "${ORVEX_FOLDERS_RECORD}")
  orvex_read_lines("${ORVEX_FOLDERS_RECORD}" folders)
  foreach(folder IN LISTS folders)
    if(IS_SYMLINK "${folder}" OR NOT IS_DIRECTORY "${folder}")
      continue()
    endif()
    # rmdir removes a folder only when it is empty.
    execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      list(APPEND kept "${folder}")
      message(STATUS "Kept, not empty: ${folder}")
    else()
      message(STATUS "Removed: ${folder}")
    endif()
  endforeach()
  # What stays is still the install's: a later uninstall may remove it.
  list(JOIN kept "\n" lines)
  if(kept)
    file(WRITE "${ORVEX_FOLDERS_RECORD}" "${lines}\n")
  else()
    file(REMOVE "${ORVEX_FOLDERS_RECORD}")
  endif()
endif()
file(REMOVE "${ORVEX_MANIFEST}")
