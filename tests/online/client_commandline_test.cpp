/*
 * Starts the game as a separate process and judges it by its exit status and printed output. The
 * first test signs in to the suite's server with a right and then a wrong password; the second
 * gives arguments the game must turn down. The two kinds of failure differ in status: a refused
 * sign-in still ends with 0, while unusable arguments end with 2. Password files come from the
 * suite's file() helper, which removes them after the test.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "client_support.h"
#include "helpers/GameRun.h"

// The game binary signing in from its command line, headless, against the suite's server.

namespace {

using testing_support::GameRun;
using testing_support::runGame;

class ClientCommandLine : public client_test::ClientSuite {
protected:
    // Gives HOST:PORT@DOMAIN: the part before the @ is where to connect, the part after it the
    // XMPP domain, which differs from the numeric address.
    std::string serverFlag() const {
        return "127.0.0.1:" + std::to_string(server_->clientPort()) + "@" + server_->domain();
    }
};

TEST_F(ClientCommandLine, SignsInHeadlessAndSaysHowItWent) {
    ASSERT_TRUE(server_->registerAccount("cli-player", "right-horse-battery"));
    struct Case {
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"right-horse-battery\n", "online sign-in: signed in as cli-player@"},
        {"wrong-horse-battery\n", "online sign-in: failed, OnlineWrongPassword"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbered files keep the runs apart: the first uses prefs1.json and pw1, the second
        // prefs2.json and pw2, so nothing the first run saves can reach the second.
        const std::string tag = std::to_string(++n);
        const GameRun r =
            runGame("--headless --frames 2 --no-ads --prefs " + file("prefs" + tag + ".json", "") +
                    " --server " + serverFlag() + " --account cli-player --password-file " +
                    file("pw" + tag, c.password));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
        // Whatever happens, the password never shows.
        EXPECT_EQ(r.output.find("horse-battery"), std::string::npos) << r.output;
    }
}

TEST_F(ClientCommandLine, RefusesABadServerOrPasswordFile) {
    const std::string pw = file("pw", "right-horse-battery\n");
    // 4096 bytes is over the 1024 the expected message names, so the size alone must get this file
    // refused.
    const std::string big = file("big", std::string(4096, 'x'));
    struct Case {
        std::string args;
        const char* expected;
    };
    // A row has one thing wrong or missing and the rest well formed, so the expected text shows
    // which check answered. 99999, for example, is a number but lies above 65535, the highest TCP
    // port.
    const Case cases[] = {
        {"--server localhost --account a --password-file " + pw, "HOST:PORT"},
        {"--server localhost:99999 --account a --password-file " + pw, "HOST:PORT"},
        {"--server 'bad host:5222' --account a --password-file " + pw, "HOST:PORT"},
        {"--server 127.0.0.1:5222 --account a --password-file /no/such/file", "no file"},
        {"--server 127.0.0.1:5222 --account a --password-file " + big, "larger than 1024"},
        {"--server 127.0.0.1:5222 --account a", "--password-file"},
        {"--account a --password-file " + pw, "--server"},
    };
    for (const Case& c : cases) {
        const GameRun r = runGame("--headless --frames 1 --no-ads " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.find("horse-battery"), std::string::npos) << r.output;
    }
}

}  // namespace
