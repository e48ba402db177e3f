# What the phone compiles of libstrophe, which has no CMake project of its own: every
# src/*.c of its tree except the back-ends the phone does not use. TLS is OpenSSL's
# (tls_openssl.c), XML is expat's (parser_expat.c), stream compression is off (the dummy,
# in releases that have it), and the C library's snprintf serves (no snprintf.c). This is
# the list its own Makefile.am makes for that configuration. Only functions: it is included
# by android/dependencies.cmake and by the check tests/android/strophe_sources.cmake.

# The library's sources under ROOT into OUT; a tree that is not libstrophe's stops CMake
# with what is missing.
function(cushion_strophe_sources root out)
  foreach(needed strophe.h configure.ac src/tls_openssl.c src/parser_expat.c)
    if(NOT EXISTS "${root}/${needed}")
      message(FATAL_ERROR "${root} is not libstrophe's source tree (it has no ${needed}): "
        "put the sources there as the README's section \"Android\" says")
    endif()
  endforeach()
  file(GLOB sources "${root}/src/*.c")
  foreach(unused tls_dummy tls_gnutls tls_schannel tls_securetransport parser_libxml2
      compression snprintf)
    list(REMOVE_ITEM sources "${root}/src/${unused}.c")
  endforeach()
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The release's major and minor number, from its configure.ac, into OUT as the definitions
# its pkg-config file gives the desktop's builds (LIBXMPP_VERSION_MAJOR and _MINOR).
function(cushion_strophe_version_definitions root out)
  file(READ "${root}/configure.ac" configure)
  foreach(part maj min)
    if(NOT configure MATCHES "m4_define\\(\\[v_${part}\\], \\[([0-9]+)\\]\\)")
      message(FATAL_ERROR "${root}/configure.ac names no v_${part}: is it libstrophe's?")
    endif()
    set(${part} ${CMAKE_MATCH_1})
  endforeach()
  set(${out} LIBXMPP_VERSION_MAJOR=${maj} LIBXMPP_VERSION_MINOR=${min} PARENT_SCOPE)
endfunction()
