# The files of each room, listed once for the native build and the web page's build. Paths
# are relative to src/.

# The reader itself: the six subsystems, built only against the platform headers. Each
# subsystem folder is globbed, so a new file of the reader needs no edit here.
file(GLOB moxel_reader_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/shell/*.cpp ${CMAKE_CURRENT_LIST_DIR}/content/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics/*.cpp ${CMAKE_CURRENT_LIST_DIR}/input/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browse/*.cpp ${CMAKE_CURRENT_LIST_DIR}/music/*.cpp)

# The machine model.
set(moxel_pc_sources
  platform/pc/console.cpp
  platform/pc/cpu.cpp
  platform/pc/dos.cpp
  platform/pc/driver_file.cpp
  platform/pc/frame.cpp
  platform/pc/heap.cpp
  platform/pc/host_input.cpp
  platform/pc/idle_wait.cpp
  platform/pc/interrupts.cpp
  platform/pc/machine.cpp
  platform/pc/mouse_driver.cpp
  platform/pc/ports.cpp
  platform/pc/software_player.cpp
  platform/pc/video.cpp)

# What every host shares: the host beneath a machine, its input path (keys as set-1 bytes,
# mouse buttons held for the program to read, the pointer and where it rests), the
# console's keys and the keystroke rules, the text screen of a console in a window, the
# wording of a refusal. Nothing here names SDL, X11 or a terminal. The text screen's font
# is a header the native build makes from the issue's glyph source
# (generated/host/console_font.h).
set(moxel_host_sources
  platform/host/buttonfeed.cpp
  platform/host/console_keys.cpp
  platform/host/host.cpp
  platform/host/input.cpp
  platform/host/keyfeed.cpp
  platform/host/keymap.cpp
  platform/host/keystroke.cpp
  platform/host/refusal.cpp
  platform/host/text_screen.cpp)
# Shared by the hosts that save files, and built only natively: a frame as a PNG (libpng).
set(moxel_host_file_sources
  platform/host/frame_png.cpp)
