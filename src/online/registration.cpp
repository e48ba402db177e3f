/*
 * Builds the iq that asks for a new account and sorts its reply into an Outcome, keeping no state;
 * XmppLink::sendUnsignedIq can carry such a request.
 */
#include "online/registration.h"

namespace online::registration {

namespace {
constexpr const char* kStanzaErrors = "urn:ietf:params:xml:ns:xmpp-stanzas";
}

Stanza request(const std::string& domain, const std::string& name, const std::string& password,
               const std::string& id) {
    Stanza iq("iq");
    iq.set("type", "set").set("id", id).set("to", domain);
    // Refers to the element inside iq, so iq must get no further child while query is in use.
    Stanza& query = iq.add(Stanza("query", kNamespace));
    query.add(Stanza("username")).text = name;
    query.add(Stanza("password")).text = password;
    return iq;
}

// Conditions without a case of their own, and replies with no error element, count as refused.
Outcome outcome(const Stanza& reply) {
    if (reply.attr("type") == "result") return Outcome::created;
    const Stanza* error = reply.child("error");
    if (!error) return Outcome::refused;
    if (error->child("conflict", kStanzaErrors)) return Outcome::nameTaken;
    if (error->child("not-acceptable", kStanzaErrors) || error->child("bad-request", kStanzaErrors))
        return Outcome::notAccepted;
    return Outcome::refused;
}

}  // namespace online::registration
