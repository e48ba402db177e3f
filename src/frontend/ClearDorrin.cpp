/*
 * Empties the whole prefs store through a method registered by name.
 */
#include "frontend/ClearDorrin.h"

#include "engine/prefs/PrefsStore.h"

ClearDorrin::ClearDorrin() { registerMethod("clear", &ClearDorrin::clear); }

void ClearDorrin::clear() { engine::PlayerPrefs::DeleteAll(); }
