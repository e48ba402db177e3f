// cushion_referee as make server runs it: it serves until SIGTERM, then exits cleanly; bad
// command lines get the usage and a non-zero exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "online/RefereeProtocol.h"
#include "online/referee_support.h"

namespace online_test {
namespace {

namespace protocol = online::referee_protocol;

// Runs the referee executable as a child process and judges it by its exit status and by what it
// writes to stderr. startReferee forks and sends the child's stderr to a log file; exitCode then
// blocks until that child ends. One test serves a real player through a private ejabberd before
// sending SIGTERM, the other reads the usage text back from the log.
pid_t startReferee(std::vector<std::string> arguments, const std::string& log) {
    arguments.insert(arguments.begin(), CUSHION_REFEREE_PATH);
    std::vector<char*> argv;
    // argv holds pointers into the strings of arguments, so that vector must not change from here
    // until execv has run.
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Codes 126 and 127 keep a failed redirect and a failed exec apart from the 0 and 2 the
        // tests expect. _exit leaves out the exit handlers and stdio buffers the child copied from
        // the test process.
        if (!freopen(log.c_str(), "w", stderr)) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal never yields 0: one that died of SIGTERM (15) would give 143, so
    // the first test passes only if the referee handles the signal and exits by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RefereeBinary, ServesUntilTerminatedThenExitsCleanly) {
    std::string error;
    auto server = EjabberdServer::start(error);
    ASSERT_NE(server, nullptr) << error;
    ASSERT_TRUE(server->registerAccount("joy", "pw"));
    std::string secretFile = server->folder() + "/component.secret";
    std::ofstream(secretFile) << server->componentSecret() << "\n";
    std::string log = server->folder() + "/referee.log";
    pid_t referee = startReferee(
        {"--port", std::to_string(server->componentPort()), "--domain", server->domain(),
         "--secret-file", secretFile, "--database", server->folder() + "/referee.sqlite"},
        log);
    ASSERT_GT(referee, 0);

    auto joy = StropheTestClient::connectClient(server->domain(), server->clientPort(), "joy", "pw",
                                                error);
    ASSERT_NE(joy, nullptr) << error;
    // The referee may still be connecting: ask until it answers.
    xmpp_stanza_t* queued = nullptr;
    // At most 50 rounds of 200 ms, so about ten seconds for the referee to connect.
    for (int i = 0; i < 50 && !queued; ++i) {
        sendToReferee(*joy, *server, "<seek xmlns='urn:cushion:referee:0' level='1'/>");
        queued = joy->waitForPayload(protocol::kQueued, protocol::kNamespace,
                                     std::chrono::milliseconds(200));
    }
    EXPECT_NE(queued, nullptr) << "the referee never answered";
    kill(referee, SIGTERM);
    EXPECT_EQ(exitCode(referee), 0);
}

TEST(RefereeBinary, ABadCommandLineIsRefusedWithTheUsage) {
    const std::vector<std::string> commandLines[] = {
        {"--port"},
        {"--colour", "red"},
        {"--port", "many", "--domain", "d", "--secret-file", "/dev/null"},
        {"--port", "5347", "--domain", "d", "--secret-file", "/nonexistent"},
    };
    for (const auto& arguments : commandLines) {
        // The process id keeps test processes running at the same time from sharing a log.
        std::string log = "/tmp/cushion-referee-usage-" + std::to_string(getpid()) + ".log";
        EXPECT_EQ(exitCode(startReferee(arguments, log)), 2) << arguments[0];
        std::ifstream in(log);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find("usage: cushion_referee"), std::string::npos) << all;
        std::remove(log.c_str());
    }
}

}  // namespace
}  // namespace online_test
