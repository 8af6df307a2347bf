# libopenmpt for the page, compiled from Debian's source package (tools/fetch-libopenmpt puts
# it in build-web/libopenmpt-src), so the page's software player is the same code as the
# native one. Only the library: its own build (autotools) cannot configure for emscripten,
# so its source lists are read from its Makefile.am here.
set(LIBOPENMPT_SOURCE "${CMAKE_BINARY_DIR}/libopenmpt-src" CACHE PATH "libopenmpt's unpacked source")
if(NOT EXISTS "${LIBOPENMPT_SOURCE}/Makefile.am")
  message(FATAL_ERROR "No libopenmpt source in ${LIBOPENMPT_SOURCE}: run tools/fetch-libopenmpt first")
endif()

file(STRINGS "${LIBOPENMPT_SOURCE}/Makefile.am" openmpt_lines
     REGEX "^MPT_FILES_(SRC_MPT|SRC_OPENMPT|COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP) \\+= .*\\.cpp$")
set(openmpt_sources
    libopenmpt/libopenmpt_c.cpp libopenmpt/libopenmpt_cxx.cpp
    libopenmpt/libopenmpt_ext_impl.cpp libopenmpt/libopenmpt_impl.cpp)
foreach(line ${openmpt_lines})
  string(REGEX REPLACE "^.* \\+= " "" file "${line}")
  list(APPEND openmpt_sources "${file}")
endforeach()
list(TRANSFORM openmpt_sources PREPEND "${LIBOPENMPT_SOURCE}/")
list(LENGTH openmpt_sources openmpt_count)
message(STATUS "libopenmpt: ${openmpt_count} sources from ${LIBOPENMPT_SOURCE}")

add_library(openmpt STATIC ${openmpt_sources})
target_compile_features(openmpt PRIVATE cxx_std_17)
target_compile_definitions(openmpt PRIVATE LIBOPENMPT_BUILD)
target_include_directories(openmpt PRIVATE
  "${LIBOPENMPT_SOURCE}" "${LIBOPENMPT_SOURCE}/src" "${LIBOPENMPT_SOURCE}/common"
  "${LIBOPENMPT_SOURCE}/build/svn_version")
target_include_directories(openmpt SYSTEM INTERFACE "${LIBOPENMPT_SOURCE}")
# The library reports a tune it cannot load by throwing inside and returning nothing from
# its C interface: the throws must be caught, or a bad tune would end the page. Its own
# warnings are not ours to mend; -O2 whatever the build type, so a debug page still plays.
target_compile_options(openmpt PRIVATE -O2 -w -sDISABLE_EXCEPTION_CATCHING=0)
target_link_options(openmpt INTERFACE -sDISABLE_EXCEPTION_CATCHING=0)
