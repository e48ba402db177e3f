#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace online_test {

/// A private ejabberd on free loopback ports, in a fresh temporary folder (config, spool, logs,
/// its own Erlang node name, cookie and distribution port), started in the constructor's caller
/// thread and stopped (and its folder removed) in the destructor; tests run in parallel.
/// The server dies with the thread that started it, so a crashed test leaves nothing running.
/// The config is server/ejabberd.yml with its blanks filled in; c2s is plain TCP (loopback
/// tests go without TLS, unless the server is given a certificate), accounts may be created
/// in-band, shapers do not throttle.
class EjabberdServer {
public:
    /// Starts a server and waits (bounded) until both its listeners accept; nullptr and a
    /// reason in `error` when it cannot, the server's own log quoted in the reason.
    /// With `certificate` (a PEM file of the server's key and its certificate for `domain()`)
    /// c2s requires STARTTLS with it.
    static std::unique_ptr<EjabberdServer> start(std::string& error,
                                                 const std::string& certificate = {});
    ~EjabberdServer();
    EjabberdServer(const EjabberdServer&) = delete;
    EjabberdServer& operator=(const EjabberdServer&) = delete;

    const std::string& domain() const { return domain_; }  ///< the XMPP domain of the accounts
    int clientPort() const { return clientPort_; }         ///< c2s on 127.0.0.1
    int componentPort() const { return componentPort_; }   ///< XEP-0114 for the referee
    const std::string& componentSecret() const { return componentSecret_; }
    const std::string& refereeJid() const { return refereeJid_; }  ///< "referee.<domain>"
    const std::string& mucDomain() const { return mucDomain_; }    ///< "rooms.<domain>"
    const std::string& folder() const { return folder_; }          ///< removed by the destructor
    pid_t pid() const { return pid_; }                             ///< also the process group's id

    /// Creates `name@domain()` through ejabberd's control command (as ejabberdctl runs it);
    /// false, with the reason logged to stderr, when the server refuses (the name taken).
    bool registerAccount(const std::string& name, const std::string& password);
    /// Ends every session of `name@domain()` at once, as an operator would: a stream the
    /// server no longer has, so a device must sign in anew rather than resume.
    bool kickUser(const std::string& name);

private:
    EjabberdServer() = default;
    bool launch(std::string& error);
    bool waitUntilListening(std::string& error);
    void stop();
    /// Runs `call` on a hidden Erlang node joined to the server's; false, with its output
    /// logged to stderr, when it fails.
    bool control(const std::vector<std::string>& call, const std::string& what);

    std::string domain_ = "cushion.localhost";
    std::string refereeJid_;
    std::string mucDomain_;
    std::string componentSecret_;
    std::string cookie_;
    std::string node_;
    std::string folder_;
    std::string certificate_;
    int clientPort_ = 0;
    int componentPort_ = 0;
    int distributionPort_ = 0;
    pid_t pid_ = -1;
};

}  // namespace online_test
