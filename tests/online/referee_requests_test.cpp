// Requests the referee must not act on: each is ignored with one log line, and the referee
// goes on serving.
#include <gtest/gtest.h>

#include <sstream>

#include "online/RefereeProtocol.h"
#include "online/referee_support.h"

namespace online_test {
namespace {

namespace protocol = online::referee_protocol;

// Sends a list of unacceptable requests from one player, then one good seek, and counts the log
// lines in between. Messages from one sender arrive in order, so the answer to the good seek shows
// that all the bad ones were handled. The log must then hold one ignored line per request, and the
// queue only the good seek.
TEST(RefereeRequests, EachBadRequestIsIgnoredWithOneLogLine) {
    std::string error;
    auto server = EjabberdServer::start(error);
    ASSERT_NE(server, nullptr) << error;
    ASSERT_TRUE(server->registerAccount("hal", "pw"));
    RefereeRun referee(*server, std::chrono::seconds(120));
    ASSERT_TRUE(referee.ok()) << referee.error();
    auto hal = StropheTestClient::connectClient(server->domain(), server->clientPort(), "hal", "pw",
                                                error);
    ASSERT_NE(hal, nullptr) << error;

    const std::string ns = " xmlns='urn:cushion:referee:0'";
    // This has the form of a match id but belongs to no match, so those results fail for other
    // reasons than form; the upper-case variant in the list fails on form.
    const std::string unknownMatch(32, 'a');
    const std::string requests[] = {
        "<seek" + ns + " level='0'/>",
        "<seek" + ns + " level='1001'/>",
        "<seek" + ns + " level='abc'/>",
        "<seek" + ns + " level=' 2'/>",
        "<seek" + ns + "/>",
        "<seek" + ns + " level='1' pad='" + std::string(2000, 'x') + "'/>",
        "<result" + ns + " match='not-a-match' winner='' shots='1'/>",
        "<result" + ns + " match='" + std::string(32, 'A') + "' winner='' shots='1'/>",
        "<result" + ns + " match='" + unknownMatch + "' winner='' shots='-1'/>",
        "<result" + ns + " match='" + unknownMatch + "' winner='' shots='3'/>",
        "<dance" + ns + "/>",
        "<body>let me play</body>",
    };
    ::testing::internal::CaptureStderr();
    for (const auto& request : requests) sendToReferee(*hal, *server, request);
    // One good seek after them: its answer shows the referee read everything before it.
    sendToReferee(*hal, *server, "<seek" + ns + " level='2'/>");
    // The answer is kept in a flag and asserted only after the capture has ended, so a failure
    // does not leave stderr captured.
    bool answered = hal->waitForPayload(protocol::kQueued, protocol::kNamespace) != nullptr;
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);

    std::istringstream lines(log);
    int ignored = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("referee: ignored", 0) == 0) ++ignored;
    EXPECT_EQ(ignored, static_cast<int>(std::size(requests))) << log;
    // One waiting player is the good seek alone.
    EXPECT_TRUE(referee.waitUntilWaiting(1));
    // The first queued answer was taken above, so this looks for a second one that has already
    // arrived.
    EXPECT_EQ(
        hal->waitForPayload(protocol::kQueued, protocol::kNamespace, std::chrono::milliseconds(0)),
        nullptr)
        << "a bad seek was answered";
}

}  // namespace
}  // namespace online_test
