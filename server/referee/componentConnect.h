#pragma once

#include <strophe.h>

#include <string>

namespace referee {

/// Starts connecting `conn` as the external component `jid` (XEP-0114) to host:port with the
/// shared secret; `handler` hears the outcome as with xmpp_connect_client. Use this instead of
/// xmpp_connect_component: libstrophe 0.12 gives a component no stream-management state and
/// crashes on the first stanza the server sends, so one is borrowed from a client connection
/// of the same context first. Returns XMPP_EOK or libstrophe's error code.
int connectComponent(xmpp_conn_t* conn, const std::string& host, int port, const std::string& jid,
                     const std::string& secret, xmpp_conn_handler handler, void* userdata);

}  // namespace referee
