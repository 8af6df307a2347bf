# Writes and installs the desktop entry at install time, when the prefix is the one the
# files go to (`cmake --install --prefix P` may differ from the configured one): the entry
# starts the installed program by its full path, so a menu finds it under any prefix,
# whether that is on PATH or not. Set before it runs: MOXEL_DESKTOP_TEMPLATE,
# MOXEL_DESKTOP_OUT, MOXEL_BINDIR, MOXEL_DATADIR (the install's relative folders).
if(IS_ABSOLUTE "${MOXEL_BINDIR}")
  set(program "${MOXEL_BINDIR}/moxel")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${MOXEL_BINDIR}/moxel")
endif()
# The entry's own rules for Exec: % doubled; a path with a reserved character quoted, with
# " ` $ and \ escaped inside the quotes; then the value's escape of \ itself.
string(REPLACE "%" "%%" exec "${program}")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
set(MOXEL_EXEC "${exec}")
configure_file("${MOXEL_DESKTOP_TEMPLATE}" "${MOXEL_DESKTOP_OUT}" @ONLY)
if(IS_ABSOLUTE "${MOXEL_DATADIR}")
  set(applications "${MOXEL_DATADIR}/applications")
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${MOXEL_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${MOXEL_DESKTOP_OUT}")
