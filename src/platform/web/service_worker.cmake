# Writes SITE/service-worker.js from TEMPLATE: the list of the site's files (every file in it
# but the worker) and a version made from their contents.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(digests "")
set(names "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  string(APPEND names "\n  \"${f}\",")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} worker)
string(REPLACE "@VERSION@" ${version} worker "${worker}")
string(REPLACE "@FILES@" "[${names}\n]" worker "${worker}")
# Written only when it changed: the browser compares the worker byte for byte, and a build
# that changed nothing leaves the kept files as they are.
set(old "")
if(EXISTS ${SITE}/service-worker.js)
  file(READ ${SITE}/service-worker.js old)
endif()
if(NOT old STREQUAL worker)
  file(WRITE ${SITE}/service-worker.js "${worker}")
endif()
