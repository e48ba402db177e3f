/*
 * Static accessors that pass each call to the current Runtime's PrefsStore. A set or DeleteAll
 * outside a batch tries to save the whole store before returning, so group related updates with
 * Batch.
 */
#include "engine/app/Runtime.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

PrefsStore& PlayerPrefs::store() { return Runtime::current().prefs(); }

int PlayerPrefs::GetInt(const std::string& key, int fallback) {
    return store().getInt(key, fallback);
}

void PlayerPrefs::SetInt(const std::string& key, int value) { store().setInt(key, value); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    return store().getString(key, fallback);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    store().setString(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) { return store().hasKey(key); }

void PlayerPrefs::DeleteAll() { store().deleteAll(); }

}  // namespace engine
