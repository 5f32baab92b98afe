# Run by `cmake --install` before it lays any file: notes which of the
# folders it is about to fill do not exist yet, with their missing parents,
# so that the uninstall can remove the folders the install made, and only
# those, once they are empty. A folder noted by an earlier install into the
# same prefix stays noted while it exists.
#
# In: ORVEX_INSTALL_FOLDERS (the destinations, relative to the prefix or
# absolute), ORVEX_FOLDERS_RECORD (the record, in the build folder) and the
# install's CMAKE_INSTALL_PREFIX. A staged install (DESTDIR, as for the
# package) is not uninstalled this way and notes nothing.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(CMAKE_INSTALL_PREFIX MATCHES "[;\n]")
  message(WARNING "the uninstall target cannot handle this prefix: ${CMAKE_INSTALL_PREFIX}")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/lines.cmake")
set(made)
if(EXISTS "${ORVEX_FOLDERS_RECORD}")
  orvex_read_lines("${ORVEX_FOLDERS_RECORD}" earlier)
  foreach(folder IN LISTS earlier)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      list(APPEND made "${folder}")
    endif()
  endforeach()
endif()
foreach(destination IN LISTS ORVEX_INSTALL_FOLDERS)
  if(IS_ABSOLUTE "${destination}")
    set(folder "${destination}")
  else()
    set(folder "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
    list(APPEND made "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
# Deepest first: the order in which they can be removed.
list(SORT made ORDER DESCENDING)
list(JOIN made "\n" lines)
file(WRITE "${ORVEX_FOLDERS_RECORD}" "${lines}\n")
