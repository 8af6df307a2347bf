# Kept offline (included by CMakeLists.txt once the site's files are listed): the web app
# manifest with the reader's icons, and the service worker that keeps every file of the site.
# The worker carries a version made from the files' contents, so a new build is a new worker,
# which the browser finds at the next visit and which then keeps the new files.
set(offline_files)
foreach(size 16 32 48 64 128 256)
  set(icon ${MOXEL_NATIVE_BUILD}/icons/${size}x${size}/apps/moxel.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "${icon} is missing: build the native tree's icons first (make web does)")
  endif()
  add_custom_command(OUTPUT ${site}/icons/moxel-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${site}/icons/moxel-${size}.png
    DEPENDS ${icon})
  list(APPEND offline_files ${site}/icons/moxel-${size}.png)
endforeach()
add_custom_command(OUTPUT ${site}/moxel.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/site/moxel.webmanifest ${site}/moxel.webmanifest
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/site/moxel.webmanifest)
list(APPEND offline_files ${site}/moxel.webmanifest)

# Last, over everything else in the site: the program, the page's files, the issue's. It runs
# at every build, after every other target of the site, and rewrites the worker only when
# the version or the list changed; a file any rule adds to the site is kept too.
get_property(site_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
add_custom_target(offline ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/site/service-worker.js
          -P ${CMAKE_CURRENT_SOURCE_DIR}/service_worker.cmake
  DEPENDS ${offline_files}
  BYPRODUCTS ${site}/service-worker.js
  COMMENT "Versioning the service worker by the site's files"
  VERBATIM)
add_dependencies(offline ${site_targets})
