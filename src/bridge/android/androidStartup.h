#pragma once

#include <jni.h>

/// How the game starts on the phone. SDL's Android glue runs the game's main once for each
/// activity it is given: when Android recreates the activity, the glue ends the run of the old
/// one and starts a new run in the new one. Each run installs its own activity as the game's
/// host, so the host is always the activity on screen; the desktop's stand-in host is never
/// installed there.
namespace androidStartup {

/// Installs `activity` as this run's host (an AndroidActivity holding a global reference of
/// its own). False, with a log line, when there is no activity or the binding's library load
/// (JNI_OnLoad) did not run: the game then runs without a host.
bool installHost(JNIEnv* env, jobject activity);

#ifdef __ANDROID__
/// Installs the activity and the main thread's JNI environment that SDL gives this run.
bool installSdlHost();
#endif

}  // namespace androidStartup
