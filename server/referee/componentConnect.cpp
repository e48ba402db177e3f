#include "referee/componentConnect.h"

namespace referee {
namespace {

void ignoreEvents(xmpp_conn_t*, xmpp_conn_event_t, int, xmpp_stream_error_t*, void*) {}

// A client connection allocates its stream-management state before it dials; dialling a
// port nobody listens on and dropping the attempt leaves that state free to hand over.
xmpp_sm_state_t* borrowStreamState(xmpp_ctx_t* ctx) {
    xmpp_conn_t* lender = xmpp_conn_new(ctx);
    xmpp_conn_set_jid(lender, "lender@localhost");
    xmpp_conn_set_flags(lender, XMPP_CONN_FLAG_DISABLE_TLS);
    xmpp_sm_state_t* state = nullptr;
    if (xmpp_connect_client(lender, "127.0.0.1", 9, ignoreEvents, nullptr) == XMPP_EOK) {
        xmpp_disconnect(lender);
        for (int i = 0; i < 1000 && !xmpp_conn_is_disconnected(lender); ++i) xmpp_run_once(ctx, 1);
        state = xmpp_conn_get_sm_state(lender);
    }
    xmpp_conn_release(lender);
    return state;
}

}  // namespace

int connectComponent(xmpp_conn_t* conn, const std::string& host, int port, const std::string& jid,
                     const std::string& secret, xmpp_conn_handler handler, void* userdata) {
    xmpp_ctx_t* ctx = xmpp_conn_get_context(conn);
    xmpp_sm_state_t* state = borrowStreamState(ctx);
    if (!state || xmpp_conn_set_sm_state(conn, state) != XMPP_EOK) {
        if (state) xmpp_free_sm_state(state);
        return XMPP_EMEM;
    }
    xmpp_conn_set_jid(conn, jid.c_str());
    xmpp_conn_set_pass(conn, secret.c_str());
    return xmpp_connect_component(conn, host.c_str(), static_cast<unsigned short>(port), handler,
                                  userdata);
}

}  // namespace referee
