#pragma once

#include <string>

#include "online/Stanza.h"

/// In-band registration (XEP-0077): the request that makes an account and what its reply says.
namespace online::registration {

inline constexpr const char* kNamespace = "jabber:iq:register";

enum class Outcome {
    created,
    nameTaken,    ///< the server has an account of that name
    notAccepted,  ///< the server refused the name or the password as they are
    refused,      ///< registration is closed or limited for now
};

/// The iq that asks `domain` for the account `name` with `password`.
Stanza request(const std::string& domain, const std::string& name, const std::string& password,
               const std::string& id);
/// What a reply to `request` means.
Outcome outcome(const Stanza& reply);

}  // namespace online::registration
