# Run by `cmake --install`: lays the desktop entry. Outside /usr it names the
# program by its full installed path, in Exec and TryExec: a session's PATH
# lacks ~/.local/bin until the user logs in again after it first exists, and
# a menu entry whose program is not found there does nothing.
#
# In: ORVEX_DESKTOP_SOURCE (the entry as /usr has it), ORVEX_DESKTOP_BUILT
# (where the entry for this prefix is written), ORVEX_BINDIR, ORVEX_DATADIR
# and the install's CMAKE_INSTALL_PREFIX.
file(READ "${ORVEX_DESKTOP_SOURCE}" entry)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  if(IS_ABSOLUTE "${ORVEX_BINDIR}")
    set(program "${ORVEX_BINDIR}/AntiVOrvex")
  else()
    set(program "${CMAKE_INSTALL_PREFIX}/${ORVEX_BINDIR}/AntiVOrvex")
  endif()
  if(program MATCHES "\n")
    message(FATAL_ERROR "a desktop entry cannot name a program whose path holds a line break: ${program}")
  endif()
  if(program MATCHES "%")
    message(WARNING "the program's path holds a %: some desktops will not start its menu entry (${program})")
  endif()
  # Exec is a command line: a path with any but the plainest characters is
  # quoted, with \ " ` $ escaped inside the quotes.
  set(exec "${program}")
  if(exec MATCHES "[^-A-Za-z0-9_./+,:@=]")
    foreach(special "\\" "\"" "`" "$")
      string(REPLACE "${special}" "\\${special}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
  endif()
  # Both are string values, whose backslashes are escaped again; Exec's % is
  # a field code unless doubled.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" try_exec "${program}")
  string(REPLACE "\nExec=AntiVOrvex\n" "\nExec=${exec}\n" entry "${entry}")
  string(REPLACE "\nTryExec=AntiVOrvex\n" "\nTryExec=${try_exec}\n" entry "${entry}")
endif()
get_filename_component(name "${ORVEX_DESKTOP_SOURCE}" NAME)
file(WRITE "${ORVEX_DESKTOP_BUILT}/${name}" "${entry}")
if(IS_ABSOLUTE "${ORVEX_DATADIR}")
  set(applications "${ORVEX_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${ORVEX_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${ORVEX_DESKTOP_BUILT}/${name}")
