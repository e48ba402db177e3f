#include "screen/ChatPhrases.h"

#include "engine/core/Log.h"
#include "localization/Localization.h"

namespace {

/// Indexed by id: the order is part of the match's messages and never changes.
constexpr const char* kKeys[ChatPhrases::kCount] = {
    "ChatNiceShot", "ChatGoodLuck", "ChatOops", "ChatWellPlayed",
    "ChatThanks",   "ChatYourTurn", "ChatWow",  "ChatGoodGame",
};

}  // namespace

bool ChatPhrases::valid(int id) { return id >= 0 && id < kCount; }

std::string ChatPhrases::key(int id) { return valid(id) ? kKeys[id] : ""; }

std::string ChatPhrases::text(int id) {
    if (!valid(id)) {
        engine::Log::print("chat: no phrase ", id, "; nothing shown");
        return "";
    }
    return Localization::Get(kKeys[id]);
}
