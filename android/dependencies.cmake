# The phone's libraries, made by the NDK from their sources (README, section "Android"), in
# place of the desktop's Debian packages and under the same target names: PkgConfig::SDL2
# (SDL2, SDL2_ttf, SDL2_mixer, SDL2_image), PkgConfig::BULLET, PkgConfig::STROPHE (libstrophe
# over expat and OpenSSL), nlohmann_json::nlohmann_json and CLI11::CLI11. SDL2 is a shared
# library of its own (SDL's Java glue loads it before the game); the others are linked into
# the game.
set(CUSHION_ANDROID_DEPS "${CMAKE_CURRENT_LIST_DIR}/deps" CACHE PATH
  "The folder that holds the sources of the phone's libraries")
foreach(dep SDL2 SDL2_ttf SDL2_mixer SDL2_image bullet3 json CLI11 expat/expat)
  if(NOT EXISTS "${CUSHION_ANDROID_DEPS}/${dep}/CMakeLists.txt")
    message(FATAL_ERROR "${CUSHION_ANDROID_DEPS}/${dep} holds no CMake project: put the "
      "sources there as the README's section \"Android\" says, or set CUSHION_ANDROID_DEPS")
  endif()
endforeach()

# Their warnings are theirs: they build without our warning flags.
get_directory_property(CUSHION_OWN_OPTIONS COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")

set(BUILD_SHARED_LIBS OFF)
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${CUSHION_ANDROID_DEPS}/SDL2 SDL2)

# Only what the game uses: text through FreeType, generated sounds, PNG pictures.
set(SDL2TTF_VENDORED ON CACHE BOOL "" FORCE)
set(SDL2TTF_HARFBUZZ OFF CACHE BOOL "" FORCE)
set(SDL2TTF_SAMPLES OFF CACHE BOOL "" FORCE)
add_subdirectory(${CUSHION_ANDROID_DEPS}/SDL2_ttf SDL2_ttf EXCLUDE_FROM_ALL)
foreach(format CMD FLAC MOD MIDI MP3 OGG OPUS WAVPACK SAMPLES)
  set(SDL2MIXER_${format} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${CUSHION_ANDROID_DEPS}/SDL2_mixer SDL2_mixer EXCLUDE_FROM_ALL)
foreach(format AVIF JXL TIF WEBP SAMPLES)
  set(SDL2IMAGE_${format} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${CUSHION_ANDROID_DEPS}/SDL2_image SDL2_image EXCLUDE_FROM_ALL)

foreach(part BULLET2_DEMOS CPU_DEMOS OPENGL3_DEMOS EXTRAS UNIT_TESTS PYBULLET BULLET3 ENET
    CLSOCKET)
  set(BUILD_${part} OFF CACHE BOOL "" FORCE)
endforeach()
set(INSTALL_LIBS OFF CACHE BOOL "" FORCE)
add_subdirectory(${CUSHION_ANDROID_DEPS}/bullet3 bullet3 EXCLUDE_FROM_ALL)

add_subdirectory(${CUSHION_ANDROID_DEPS}/json json EXCLUDE_FROM_ALL)
add_subdirectory(${CUSHION_ANDROID_DEPS}/CLI11 CLI11 EXCLUDE_FROM_ALL)

# The online client's libraries. expat's CMake project lives in the expat/ folder of its
# repository; only the library is built.
include(${CMAKE_CURRENT_LIST_DIR}/openssl.cmake)
foreach(part TOOLS EXAMPLES TESTS DOCS PKGCONFIG)
  set(EXPAT_BUILD_${part} OFF CACHE BOOL "" FORCE)
endforeach()
set(EXPAT_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(EXPAT_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory(${CUSHION_ANDROID_DEPS}/expat/expat expat EXCLUDE_FROM_ALL)

# libstrophe has no CMake project: its sources are listed here, configured as its own
# configure script does on Android with the C library's snprintf. getrandom() is newer than
# the phone's minimum API level, so its random numbers are its own generator's.
enable_language(C)
include(${CMAKE_CURRENT_LIST_DIR}/stropheSources.cmake)
set(CUSHION_STROPHE_SOURCE "${CUSHION_ANDROID_DEPS}/libstrophe")
cushion_strophe_sources("${CUSHION_STROPHE_SOURCE}" CUSHION_STROPHE_SOURCES)
cushion_strophe_version_definitions("${CUSHION_STROPHE_SOURCE}" CUSHION_STROPHE_VERSION)
add_library(strophe STATIC ${CUSHION_STROPHE_SOURCES})
target_include_directories(strophe PUBLIC "${CUSHION_STROPHE_SOURCE}")
target_compile_definitions(strophe
  PUBLIC ${CUSHION_STROPHE_VERSION}
  PRIVATE HAVE_SNPRINTF HAVE_VSNPRINTF DONT_USE_GETRANDOM)
target_link_libraries(strophe PRIVATE expat::expat OpenSSL::SSL OpenSSL::Crypto)

set_directory_properties(PROPERTIES COMPILE_OPTIONS "${CUSHION_OWN_OPTIONS}")

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2 SDL2_ttf SDL2_mixer SDL2_image)
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET INTERFACE ${CUSHION_ANDROID_DEPS}/bullet3/src)
target_link_libraries(PkgConfig::BULLET INTERFACE
  BulletSoftBody BulletDynamics BulletCollision LinearMath)
add_library(PkgConfig::STROPHE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STROPHE INTERFACE strophe)
