# The game on the phone: the shared library "main" that SDL's Java glue loads last
# (CushionActivity.getLibraries) and whose SDL_main it runs on a thread of its own. SDL_main
# (src/bridge/android/androidStartup.cpp) runs the game's own main, renamed to cushionMain.
# The Android binding is part of this library itself, not of a static one, so that the
# linker keeps JNI_OnLoad, which nothing in the game calls.
target_link_libraries(cushion_engine PUBLIC CLI11::CLI11)
file(GLOB ANDROID_BINDING_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/bridge/android/*.cpp)
add_library(main SHARED ${CMAKE_SOURCE_DIR}/src/main.cpp ${ANDROID_BINDING_SOURCES})
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/main.cpp PROPERTIES
  COMPILE_DEFINITIONS main=cushionMain)
target_link_libraries(main PRIVATE cushion_game log)
