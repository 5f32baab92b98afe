# Run by CPack on its staging tree before it packs it: strips the program as
# Debian strips its programs and keeps the debug symbols apart, under
# usr/lib/debug/.build-id/ in CPACK_ORVEX_DEBUG_TREE/root, where a debugger finds
# them by the program's build id once the orvex-dbgsym package is installed.
# scripts/build-deb.sh packs that tree; CPACK_ORVEX_DEBUG_TREE/build-id
# names the build id.
set(program "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/AntiVOrvex")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "split-debug: no program at ${program}")
endif()
execute_process(COMMAND "${CPACK_ORVEX_READELF}" -n "${program}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "split-debug: ${program} has no build id")
endif()
set(build_id "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
set(debug_file "${CPACK_ORVEX_DEBUG_TREE}/root/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
file(REMOVE_RECURSE "${CPACK_ORVEX_DEBUG_TREE}")
file(MAKE_DIRECTORY "${CPACK_ORVEX_DEBUG_TREE}/root/usr/lib/debug/.build-id/${CMAKE_MATCH_1}")
execute_process(COMMAND "${CPACK_ORVEX_OBJCOPY}" --only-keep-debug --compress-debug-sections "${program}" "${debug_file}"
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND "${CPACK_ORVEX_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${CPACK_ORVEX_DEBUG_TREE}/build-id" "${build_id}\n")
