// Signing in over TLS to a private ejabberd that requires it, with a certificate made for the
// suite by its own authority: the link trusts the server when handed that authority's file,
// and refuses it with any other, as the phone does with the file its host exports.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EjabberdServer.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "online/OnlineSession.h"
#include "online/XmppLink.h"

namespace {

namespace fs = std::filesystem;
using online::XmppLink;

constexpr const char* kAccount = "tls-player";
constexpr const char* kPassword = "password-1";

/// Makes, in `folder`, the authority "authority.pem", another one "stranger.pem", and
/// "server.pem": the server's key and its certificate for `domain`, signed by the first.
bool makeCertificates(const fs::path& folder, const std::string& domain) {
    const std::string in = "cd '" + folder.string() + "' && ";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
    const std::string authority = "openssl req -x509 -days 2" + ec;
    const std::string commands[] = {
        authority + "-keyout authority.key -out authority.pem -subj /CN=authority",
        authority + "-keyout stranger.key -out stranger.pem -subj /CN=stranger",
        "printf 'subjectAltName=DNS:" + domain + "\\n' > names.cnf",
        "openssl req -new" + ec + "-keyout server.key -out server.csr -subj /CN=" + domain,
        "openssl x509 -req -in server.csr -CA authority.pem -CAkey authority.key -set_serial 1 "
        "-days 2 -extfile names.cnf -out server.crt",
        "cat server.key server.crt > server.pem",
    };
    for (const std::string& command : commands)
        if (std::system((in + command + " 2>>openssl.log").c_str()) != 0) return false;
    return true;
}

class TlsSignIn : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Log::setEcho(getenv("CLIENT_TEST_ECHO") != nullptr);
        folder_ =
            new fs::path(fs::temp_directory_path() / ("cushion-tls-" + std::to_string(::getpid())));
        fs::create_directories(*folder_);
        const std::string domain = "cushion.localhost";
        if (!makeCertificates(*folder_, domain)) {
            std::fprintf(stderr, "no certificates: see %s/openssl.log\n", folder_->c_str());
            return;
        }
        std::string error;
        server_ =
            online_test::EjabberdServer::start(error, (*folder_ / "server.pem").string()).release();
        if (!server_) std::fprintf(stderr, "no server: %s\n", error.c_str());
        if (server_ && !server_->registerAccount(kAccount, kPassword)) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        std::error_code ignored;
        fs::remove_all(*folder_, ignored);
        delete folder_;
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "no ejabberd with TLS";
    }

    static std::string file(const char* name) { return (*folder_ / name).string(); }
    /// The server by the decimal form of 127.0.0.1: the link sees no loopback in that name,
    /// so it insists on TLS as with a server elsewhere.
    static online::Endpoint endpoint() {
        return {"2130706433", server_->clientPort(), server_->domain()};
    }

    static inline online_test::EjabberdServer* server_ = nullptr;
    static inline fs::path* folder_ = nullptr;
};

/// How a sign-in with `trusted` as the link's authorities ends: signed in, or its failure.
std::optional<XmppLink::Failure> signInTrusting(const std::string& trusted,
                                                const online::Endpoint& server) {
    XmppLink link;
    link.setTrustedCertificates(trusted);
    link.signIn(server, std::string(kAccount) + "@" + server.xmppDomain(), kPassword);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    double now = 0;
    while (std::chrono::steady_clock::now() < bound) {
        link.poll(now += 0.01);
        for (const XmppLink::Event& e : link.takeEvents()) {
            if (e.kind == XmppLink::Event::Kind::signedIn) return std::nullopt;
            if (e.kind == XmppLink::Event::Kind::closed) return e.failure;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the sign-in with " << trusted << " never ended";
    return XmppLink::Failure::none;
}

TEST_F(TlsSignIn, TheLinkTrustsTheServerOnlyThroughTheAuthorityItIsGiven) {
    const struct {
        std::string trusted;
        std::optional<XmppLink::Failure> outcome;
        bool logged;  ///< as a file that cannot be read
    } cases[] = {
        {file("authority.pem"), std::nullopt, false},
        {file("stranger.pem"), XmppLink::Failure::unreachable, false},
        {"", XmppLink::Failure::unreachable, false},
        {file("missing.pem"), XmppLink::Failure::unreachable, true},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_EQ(signInTrusting(c.trusted, endpoint()), c.outcome) << c.trusted;
        const int expected = c.logged ? 1 : 0;
        EXPECT_EQ(log.count(std::string("online: cannot read the trusted certificates in ") +
                            c.trusted + "; only the system's are trusted"),
                  expected)
            << c.trusted;
    }
}

/// A phone's host as the session sees it: it answers with the trusted authorities' file.
class CertificateHost : public engine::HostActivity {
public:
    explicit CertificateHost(std::string file) : file_(std::move(file)) {}
    void call(const std::string&, const std::vector<engine::BoxedArg>&) override {}
    void runOnUiThread(std::function<void()> task) override { task(); }
    void showToast(const std::string&, int) override {}
    std::string ask(const std::string& method, const std::vector<engine::BoxedArg>&) override {
        return method == "trustedCertificatesFile" ? file_ : "";
    }

private:
    std::string file_;
};

TEST_F(TlsSignIn, TheSessionSignsInWithTheAuthoritiesItsHostHandsOver) {
    engine::Runtime rt(engine::Runtime::Config{});
    engine::Platform::setActivity(std::make_shared<CertificateHost>(file("authority.pem")));
    online::OnlineClient& client = OnlineSession::instance(endpoint()).client();
    client.signIn(kAccount, kPassword);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (client.status() == online::OnlineClient::Status::signingIn &&
           std::chrono::steady_clock::now() < bound) {
        rt.frame(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(client.status(), online::OnlineClient::Status::signedIn)
        << online::OnlineClient::messageKey(client.status());
}

}  // namespace
