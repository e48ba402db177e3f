# OpenSSL for the ABI being built, from its sources in CUSHION_ANDROID_DEPS/openssl, as the
# static libraries OpenSSL::SSL and OpenSSL::Crypto that libstrophe's TLS links. OpenSSL has
# no CMake project: its own Configure (Perl) and make build it, with the NDK's clang on PATH
# and ANDROID_NDK_ROOT set, as its NOTES-ANDROID.md asks.
#
# It is an external project, built at build time, not by execute_process while CMake
# configures: Gradle configures the native build for every ABI and variant (and Android
# Studio at every sync), which stays quick; the build runs beside SDL's and Bullet's, and a
# second build does nothing once its stamps are there. The libraries are byproducts so that
# Ninja knows where they come from, and the imported targets depend on the project so that
# nothing compiles against OpenSSL's headers before they are installed.
include(ExternalProject)

set(CUSHION_OPENSSL_SOURCE "${CUSHION_ANDROID_DEPS}/openssl")
if(NOT EXISTS "${CUSHION_OPENSSL_SOURCE}/Configure")
  message(FATAL_ERROR "${CUSHION_OPENSSL_SOURCE} holds no OpenSSL Configure script: put the "
    "sources there as the README's section \"Android\" says, or set CUSHION_ANDROID_DEPS")
endif()

# OpenSSL's names for the phone's ABIs.
set(CUSHION_OPENSSL_TARGET_arm64-v8a android-arm64)
set(CUSHION_OPENSSL_TARGET_armeabi-v7a android-arm)
set(CUSHION_OPENSSL_TARGET_x86_64 android-x86_64)
set(CUSHION_OPENSSL_TARGET_x86 android-x86)
set(CUSHION_OPENSSL_TARGET "${CUSHION_OPENSSL_TARGET_${ANDROID_ABI}}")
if(NOT CUSHION_OPENSSL_TARGET)
  message(FATAL_ERROR "OpenSSL has no Android target for the ABI \"${ANDROID_ABI}\"")
endif()

# The NDK's toolchain: its root from the toolchain file, its compilers' folder from the
# compiler CMake was given. Perl and make are the build machine's own.
if(CMAKE_ANDROID_NDK)
  set(CUSHION_NDK_ROOT "${CMAKE_ANDROID_NDK}")
else()
  set(CUSHION_NDK_ROOT "${ANDROID_NDK}")
endif()
cmake_path(GET CMAKE_CXX_COMPILER PARENT_PATH CUSHION_NDK_BIN)
find_program(CUSHION_PERL perl REQUIRED)
find_program(CUSHION_MAKE NAMES gmake make REQUIRED)
cmake_host_system_information(RESULT CUSHION_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
set(CUSHION_NDK_ENV ${CMAKE_COMMAND} -E env "ANDROID_NDK_ROOT=${CUSHION_NDK_ROOT}"
  "PATH=${CUSHION_NDK_BIN}:$ENV{PATH}")

# build_libs and install_dev are the Makefile's library-only targets: no openssl program, no
# manuals. -fPIC because the libraries go into the shared libmain.so.
set(CUSHION_OPENSSL_DIR "${CMAKE_BINARY_DIR}/openssl")
set(CUSHION_OPENSSL_LIBS
  "${CUSHION_OPENSSL_DIR}/lib/libssl.a" "${CUSHION_OPENSSL_DIR}/lib/libcrypto.a")
ExternalProject_Add(openssl_build
  SOURCE_DIR "${CUSHION_OPENSSL_SOURCE}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/openssl-build"
  INSTALL_DIR "${CUSHION_OPENSSL_DIR}"
  CONFIGURE_COMMAND ${CUSHION_NDK_ENV} ${CUSHION_PERL} "${CUSHION_OPENSSL_SOURCE}/Configure"
    ${CUSHION_OPENSSL_TARGET} -D__ANDROID_API__=${CMAKE_SYSTEM_VERSION} no-shared no-tests
    -fPIC --prefix=<INSTALL_DIR> --libdir=lib
  BUILD_COMMAND ${CUSHION_NDK_ENV} ${CUSHION_MAKE} -j${CUSHION_JOBS} build_libs
  INSTALL_COMMAND ${CUSHION_NDK_ENV} ${CUSHION_MAKE} install_dev
  BUILD_BYPRODUCTS ${CUSHION_OPENSSL_LIBS}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# CMake wants an imported target's include folder to exist when it generates the build.
file(MAKE_DIRECTORY "${CUSHION_OPENSSL_DIR}/include")
add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES
  IMPORTED_LOCATION "${CUSHION_OPENSSL_DIR}/lib/libcrypto.a"
  INTERFACE_INCLUDE_DIRECTORIES "${CUSHION_OPENSSL_DIR}/include"
  INTERFACE_LINK_LIBRARIES dl)
add_library(OpenSSL::SSL STATIC IMPORTED)
set_target_properties(OpenSSL::SSL PROPERTIES
  IMPORTED_LOCATION "${CUSHION_OPENSSL_DIR}/lib/libssl.a"
  INTERFACE_LINK_LIBRARIES OpenSSL::Crypto)
add_dependencies(OpenSSL::Crypto openssl_build)
add_dependencies(OpenSSL::SSL openssl_build)
