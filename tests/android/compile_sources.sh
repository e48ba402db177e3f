#!/usr/bin/env bash
# Compiles the game's Android-only code as the NDK does: clang, libc++, Android's own jni.h
# (Debian's android-libnativehelper-dev) and __ANDROID__ defined, warnings as errors. Only
# the NDK's <android/log.h> is a stand-in (tests/android/include). The online client goes
# with it, against Debian's libstrophe headers (the release the phone builds from source),
# since the phone plays online too. Usage: compile_sources.sh REPO
set -euo pipefail
repo=${1:?usage: compile_sources.sh REPO}
jni=/usr/include/android/nativehelper
if [ ! -f "$jni/jni.h" ]; then
  echo "android sources: $jni/jni.h is missing: install android-libnativehelper-dev (make setup)" >&2
  exit 1
fi
if ! pkg-config --exists libstrophe; then
  echo "android sources: libstrophe's headers are missing: install libstrophe-dev (make setup)" >&2
  exit 1
fi
sources=("$repo"/src/bridge/android/*.cpp "$repo/src/scenes/GameSetup.cpp" "$repo"/src/online/*.cpp)
failed=0
for source in "${sources[@]}"; do
  if clang++ -std=c++20 -stdlib=libc++ -D__ANDROID__ -fsyntax-only \
      -Wall -Wextra -Wpedantic -Wno-unused-parameter -Werror \
      -isystem "$jni" -isystem "$repo/tests/android/include" -I "$repo/src" \
      $(pkg-config --cflags-only-I sdl2 bullet libstrophe | sed 's/-I/-isystem /g') \
      $(pkg-config --cflags-only-other libstrophe) "$source"; then
    echo "android sources: ${source#"$repo"/} compiles"
  else
    echo "android sources: ${source#"$repo"/} does not compile for the phone" >&2
    failed=$((failed + 1))
  fi
done
# The NDK's newer libc++ (LLVM 19, NDK r28) has no char_traits for jchar, which Debian's
# libc++ 14 still has: strings of jchar are looked for by name.
if grep -n 'basic_string<jchar>' "$repo"/src/bridge/android/*.cpp "$repo"/src/bridge/android/*.h; then
  echo "android sources: std::basic_string<jchar> does not build with the NDK's libc++" >&2
  failed=$((failed + 1))
fi
echo "${#sources[@]} sources, $failed failed to compile"
[ "$failed" -eq 0 ]
