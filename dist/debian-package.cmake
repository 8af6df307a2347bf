# Run by CPack on its staging folder, after the install and before it packs: what Debian asks
# of every package beside the installed files. Compressed with gzip -9n, as Debian has it: no
# name or time inside, so the same files make the same package.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")

function(gzip_into source target)
  execute_process(COMMAND gzip -9n -c "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source}: ${failed}")
  endif()
endfunction()

# The copyright file: our notice, then the licence texts of what the issue is made from.
file(MAKE_DIRECTORY "${doc}")
set(copyright "")
foreach(part ${CPACK_MOXEL_COPYRIGHT})
  file(READ "${part}" text)
  string(APPEND copyright "${text}")
endforeach()
file(WRITE "${doc}/copyright" "${copyright}")
gzip_into("${CPACK_MOXEL_CHANGELOG}" "${doc}/changelog.Debian.gz")

# Manual pages are installed compressed.
file(GLOB_RECURSE pages "${usr}/share/man/*")
foreach(page ${pages})
  if(NOT page MATCHES "[.]gz$")
    gzip_into("${page}" "${page}.gz")
    file(REMOVE "${page}")
  endif()
endforeach()
