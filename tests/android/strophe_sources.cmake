# Checks which of libstrophe's sources the phone's build compiles (android/stropheSources.cmake)
# on stand-in trees that hold the file names of two releases, with empty files: the list must
# be the one the release's own Makefile.am makes with OpenSSL, expat and no compression, and a
# tree without the OpenSSL back-end must stop the build with a clear message.
# Usage: cmake -DREPO=<repository> -DWORK=<scratch folder> -P strophe_sources.cmake
# (with -DLIST=<tree> it prints that tree's list and version, one item a line: the check runs
# itself that way, so that a tree that stops CMake stops only that run).
cmake_minimum_required(VERSION 3.25)
include("${REPO}/android/stropheSources.cmake")

if(DEFINED LIST)
  cushion_strophe_sources("${LIST}" sources)
  cushion_strophe_version_definitions("${LIST}" version)
  foreach(item ${sources} ${version})
    string(REPLACE "${LIST}/" "" item "${item}")
    message(STATUS "${item}")
  endforeach()
  return()
endif()

# What every release of the 0.12 to 0.14 series builds whatever its configuration.
set(common auth conn crypto ctx deprecated event handler hash jid md5 rand resolver sasl scram
  sha1 sha256 sha512 sock stanza tls util uuid)
set(headers common hash md5 ostypes parser resolver sasl scram sha sha1 sha256 sha512 snprintf
  sock tls util)
set(backends tls_dummy tls_gnutls tls_openssl tls_schannel parser_expat parser_libxml2
  snprintf)

# Case: name, the release's minor number, its extra source files, what is left out of the
# tree, the list expected after the common one, or the words with which it stops.
set(cases
  "0.12.3|12|||parser_expat tls_openssl|"
  "0.14.0|14|compression compression_dummy||compression_dummy parser_expat tls_openssl|"
  "no OpenSSL back-end|12||tls_openssl||has no src/tls_openssl.c")

set(failed 0)
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 minor)
  list(GET fields 2 extra)
  list(GET fields 3 missing)
  list(GET fields 4 expected)
  list(GET fields 5 stops)
  string(REPLACE " " ";" extra "${extra}")
  string(REPLACE " " ";" missing "${missing}")
  string(REPLACE " " ";" expected "${expected}")

  string(MAKE_C_IDENTIFIER "${name}" folder)
  set(tree "${WORK}/${folder}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/strophe.h" "")
  file(WRITE "${tree}/configure.ac"
    "m4_define([v_maj], [0])\nm4_define([v_min], [${minor}])\nm4_define([v_patch], [0])\n")
  foreach(file ${common} ${backends} ${extra})
    if(NOT file IN_LIST missing)
      file(WRITE "${tree}/src/${file}.c" "")
    endif()
  endforeach()
  foreach(file ${headers})
    file(WRITE "${tree}/src/${file}.h" "")
  endforeach()

  execute_process(COMMAND "${CMAKE_COMMAND}" -DREPO=${REPO} -DLIST=${tree}
      -P "${CMAKE_CURRENT_LIST_FILE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "-- " "" output "${output}")
  string(STRIP "${output}" output)
  string(REPLACE "\n" ";" got "${output}")
  string(REPLACE "\n" " " errors "${errors}")
  string(REGEX REPLACE " +" " " errors "${errors}")

  if(stops)
    if(result EQUAL 0 OR NOT errors MATCHES "${stops}")
      message(SEND_ERROR "${name}: expected the build to stop saying \"${stops}\", "
        "got exit ${result}: ${errors}")
      math(EXPR failed "${failed} + 1")
    else()
      message(STATUS "${name}: stops, saying \"${stops}\"")
    endif()
    continue()
  endif()

  set(want)
  foreach(file ${common} ${expected})
    list(APPEND want "src/${file}.c")
  endforeach()
  list(SORT want)
  list(APPEND want LIBXMPP_VERSION_MAJOR=0 LIBXMPP_VERSION_MINOR=${minor})
  if(NOT result EQUAL 0 OR NOT got STREQUAL want)
    message(SEND_ERROR "${name}: expected\n  ${want}\ngot (exit ${result})\n  ${got}\n${errors}")
    math(EXPR failed "${failed} + 1")
  else()
    list(LENGTH got count)
    message(STATUS "${name}: ${count} items as its Makefile.am builds them")
  endif()
endforeach()

list(LENGTH cases total)
message(STATUS "${total} cases, ${failed} failed")
