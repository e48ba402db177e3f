// Desktop stand-in for the NDK's <android/log.h>, for the compile check only: the one
// declaration the game uses, as the NDK declares it.
#pragma once

enum android_LogPriority { ANDROID_LOG_WARN = 5 };

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((__format__(printf, 3, 4)));
