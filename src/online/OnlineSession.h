#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "online/OnlineClient.h"

/// The game's online client as a behaviour of the scene object "Online", which lives for the
/// whole run. Its frame tick runs the network without waiting; what arrived is handed to the
/// client's models through the host's message queue ("OnOnlineEvents"), so game code never
/// runs inside the network library and always on the main thread. Panels read `client()`.
class OnlineSession : public engine::Behaviour {
public:
    static constexpr const char* kObjectName = "Online";
    /// Where the desktop signs in when no --server is given: a server on this machine, as
    /// `make server` starts it.
    static online::Endpoint defaultServer();

    /// The session, made on first use for `server` (the default when none is given and none
    /// exists yet).
    static OnlineSession& instance(std::optional<online::Endpoint> server = std::nullopt);
    static OnlineSession* existing();
    /// Called once for each client made, before it signs in: the game hooks its matches on.
    static inline std::function<void(online::OnlineClient&)> onClientMade;

    /// "HOST:PORT" (an optional "@DOMAIN" after the port names the accounts' domain when it
    /// is not the host); nothing, and the reason in `why`, for anything else.
    static std::optional<online::Endpoint> parseServer(const std::string& text, std::string& why);
    /// Signs in from the command line: `account` is a name, or "name@domain"; the password is
    /// the first line of `passwordFile`. The outcome is logged, the password never. With
    /// `wait` (a headless run, whose frames run faster than any network) it returns once the
    /// outcome is known, or after `kCommandLineWait` seconds; otherwise the frames carry it on.
    static void signInFromCommandLine(const std::string& server, const std::string& account,
                                      const std::string& passwordFile, bool wait);
    static constexpr double kCommandLineWait = 10;

    OnlineSession();
    online::OnlineClient& client() { return *client_; }

    void Update() override;
    void OnOnlineEvents();

private:
    std::unique_ptr<online::OnlineClient> client_;
    static engine::Ref<OnlineSession> instance_;
};
