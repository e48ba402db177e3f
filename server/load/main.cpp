// cushion_load: CLIENTS headless players against one ejabberd and one referee, as make load and
// make load-faults run it (server/load/run.sh). Each signs up, is paired by the referee and
// plays its match turn about for SECONDS; then both sides report the result. It prints what
// was sent, taken and lost, how long shots and hand-overs took, what the referee recorded and
// what the server processes cost. It exits 1 when a shot was lost or a result is missing.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "load/LoadPlayer.h"
#include "load/ProcessWatch.h"
#include "online/OnlineSession.h"
#include "online/RefereeProtocol.h"
#include "referee/RefereeStore.h"

namespace {

const char* kUsage =
    "usage: cushion_load --server HOST:PORT[@DOMAIN] [--clients N] [--seconds S]\n"
    "                    [--shot-every S] [--roll S] [--threads T] [--drain S]\n"
    "                    [--record-wait S] [--database PATH] [--watch NAME=PID]...\n"
    "  --server       ejabberd's client port and the accounts' domain\n"
    "  --clients      players, paired into matches by the referee (200)\n"
    "  --seconds      how long the matches play (300)\n"
    "  --shot-every   seconds between one side's turn starting and its strike, on average (4)\n"
    "  --roll         seconds the balls roll before the shooter sends the rest (1.5)\n"
    "  --threads      network threads the players are shared among (8)\n"
    "  --drain        seconds between the last strike and the reports (5)\n"
    "  --record-wait  seconds to wait for the referee's records after reporting (30)\n"
    "  --database     the referee's store, read for the results it recorded\n"
    "  --watch        a server process (its session) whose CPU and memory are reported\n";

using Clock = std::chrono::steady_clock;

// The defaults here are repeated as text in kUsage, so a change to one needs the same change in
// the other.
struct Settings {
    online::Endpoint server;
    int clients = 200;
    double seconds = 300;
    LoadPlayer::Pace pace;
    int threads = 8;
    double drain = 5;
    double recordWait = 30;
    std::string database;
    std::vector<std::pair<std::string, pid_t>> watches;
};

// Reads a number that has to fill the whole text and lie within low and high, both included. "12x"
// fails because stod stops after two of its three characters. The range test is written as a
// negated "inside", so that NaN, for which both comparisons are false, is refused too. On failure
// out keeps its value.
bool number(const std::string& text, double low, double high, double& out) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size() || !(value >= low && value <= high)) return false;
        out = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Takes the arguments as pairs of key and value and stops at the first bad one with a message. A
// repeated option replaces the earlier value, except --watch, which adds another process each
// time. When it returns false the settings may be half filled, and main leaves without using them.
bool parse(int argc, char** argv, Settings& s) {
    bool haveServer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "load: %s needs a value\n", key.c_str());
            return false;
        }
        const std::string value = argv[++i];
        double n = 0;
        bool ok = true;
        if (key == "--server") {
            std::string why;
            auto endpoint = OnlineSession::parseServer(value, why);
            if (endpoint) s.server = *endpoint;
            ok = haveServer = endpoint.has_value();
        } else if (key == "--clients") {
            // The comparison with int(n) refuses fractions such as 2.5. The comma binds loosest,
            // so clients is assigned even when the check fails; ok then ends the parse below.
            ok = number(value, 2, 100000, n) && n == int(n), s.clients = int(n);
        } else if (key == "--seconds") {
            ok = number(value, 1, 86400, s.seconds);
        } else if (key == "--shot-every") {
            ok = number(value, 0.1, 3600, s.pace.shotEvery);
        } else if (key == "--roll") {
            ok = number(value, 0, 3600, s.pace.roll);
        } else if (key == "--threads") {
            ok = number(value, 1, 1024, n) && n == int(n), s.threads = int(n);
        } else if (key == "--drain") {
            ok = number(value, 0, 3600, s.drain);
        } else if (key == "--record-wait") {
            ok = number(value, 0, 3600, s.recordWait);
        } else if (key == "--database") {
            s.database = value;
        } else if (key == "--watch") {
            const auto eq = value.find('=');
            // The name may not be empty, and the upper bound keeps the number within what pid_t
            // holds. ProcessWatch compares it with session ids, so the process named has to be the
            // leader of its session.
            ok = eq != std::string::npos && eq > 0 && number(value.substr(eq + 1), 1, 1e9, n);
            if (ok) s.watches.emplace_back(value.substr(0, eq), pid_t(n));
        } else {
            std::fprintf(stderr, "load: unknown option %s\n", key.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "load: %s does not take \"%s\"\n", key.c_str(), value.c_str());
            return false;
        }
    }
    if (!haveServer) std::fprintf(stderr, "load: --server is needed\n");
    return haveServer;
}

// Picks the value at the nearest rank, without interpolating; the list comes by value because it
// is sorted here. With four values p 0.5 gives 0.5 * 3 + 0.5 = 2, the third smallest, and p 1
// gives 3.5, cut to 3, the largest. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

/// Runs its share of the players until their matches are recorded or the wait is over.
void runPlayers(std::vector<LoadPlayer*> players, Clock::time_point start, const Settings& s) {
    // All three times count in seconds from the shared start. With the defaults play stops at 300,
    // reports go out from 305, and the wait for records ends at 335.
    const double playUntil = s.seconds, reportAt = s.seconds + s.drain,
                 giveUpAt = reportAt + s.recordWait;
    const auto seconds = [&] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // One thread drives its whole share from this loop, and no other thread touches those players
    // while it runs. A slow tick of one player therefore delays the others in the same share.
    for (;;) {
        const double now = seconds();
        bool settled = true;
        for (LoadPlayer* p : players) {
            p->tick(now);
            // From their time on, both calls are repeated on each pass, so LoadPlayer has to bear
            // being told again.
            if (now >= playUntil) p->stopPlaying();
            if (now >= reportAt) p->report();
            const auto stage = p->stage();
            // A player that was never paired has no result to wait for, so after the end of play
            // it counts as settled. Before that it may still get a match and holds the loop open.
            settled = settled &&
                      (stage == LoadPlayer::Stage::done || stage == LoadPlayer::Stage::failed ||
                       (now >= playUntil && !p->match()));
        }
        // Even a settled share goes on ticking until the reports are due. giveUpAt bounds the wait
        // when a record never arrives.
        if ((settled && now >= reportAt) || now >= giveUpAt) return;
        // A frame of polling every millisecond: the network waits at most that long on us.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Sums over the players. The match ids are kept in sets because both sides of a match add the same
// id: two players in one match make one entry. The coin fields cover just those players whose
// balance is known both before and after.
struct Tally {
    long shotsSent = 0, shotsTaken = 0, shotsLost = 0;
    long restsSent = 0, restsTaken = 0, aimsSent = 0, aimsTaken = 0;
    std::vector<double> shotDelays, roundTrips;
    std::set<std::string> matches, recordedHeard;
    int signedIn = 0, failed = 0;
    long coinsBefore = 0, coinsAfter = 0;
    int balancesChecked = 0, balancesWrong = 0, balancesMissing = 0;
    std::map<std::string, int> failures;
};

// Reads the players without any lock, so it may run only after their threads have been joined.
// Each match is visited from both of its sides, and each side accounts for the shots it sent
// itself.
Tally tally(const std::vector<std::unique_ptr<LoadPlayer>>& players) {
    Tally t;
    std::map<std::string, const LoadPlayer*> byJid;
    // Keyed by the account's address without a resource, which is why opponents are reduced with
    // bareJid before they are looked up.
    for (const auto& p : players) byJid[p->jid()] = p.get();
    for (const auto& p : players) {
        if (p->stage() == LoadPlayer::Stage::failed) {
            ++t.failed;
            ++t.failures[p->failure()];
        }
        if (!p->jid().empty()) ++t.signedIn;
        // Players without a match add nothing to the figures below, though they still count as
        // signed in or failed.
        if (!p->match()) continue;
        t.matches.insert(p->match()->id);
        if (!p->recordedRule().empty()) t.recordedHeard.insert(p->match()->id);
        if (p->coinsBefore() && p->coinsAfter()) {
            // Matches are sought at the lowest stake, and the breaker is reported the winner.
            const long stake = online::referee_protocol::kStakes.front();
            const bool won = online::bareJid(p->match()->breaker) == p->jid();
            ++t.balancesChecked;
            t.coinsBefore += *p->coinsBefore();
            t.coinsAfter += *p->coinsAfter();
            // With a stake of 10 the winner must end 10 above where it began and the loser 10
            // below; any other difference is a wrong balance.
            if (*p->coinsAfter() - *p->coinsBefore() != (won ? stake : -stake)) ++t.balancesWrong;
        } else {
            ++t.balancesMissing;
        }
        t.shotsSent += long(p->shotsSent().size());
        t.shotsTaken += long(p->shotsTaken().size());
        t.restsSent += p->restsSent();
        t.restsTaken += p->restsTaken();
        t.aimsSent += p->aimsSent();
        t.aimsTaken += p->aimsTaken();
        t.roundTrips.insert(t.roundTrips.end(), p->handOverRoundTrips().begin(),
                            p->handOverRoundTrips().end());
        // Shots are matched by sequence number against what the opponent took. If the opponent is
        // not one of this run's players the map stays empty, and each shot this player sent counts
        // as lost.
        const auto peer = byJid.find(online::bareJid(p->match()->opponent));
        std::map<long, double> taken;
        if (peer != byJid.end())
            for (const auto& stamp : peer->second->shotsTaken()) taken[stamp.seq] = stamp.at;
        for (const auto& sent : p->shotsSent()) {
            const auto got = taken.find(sent.seq);
            if (got == taken.end())
                ++t.shotsLost;
            else
                t.shotDelays.push_back(got->second - sent.at);
        }
    }
    return t;
}

/// The results the referee's store holds for these matches, by rule; nothing when no store
/// was named or it cannot be opened.
std::optional<std::map<std::string, int>> storedResults(const std::string& database,
                                                        const std::set<std::string>& matches) {
    // Nothing and an empty map mean different things to main: nothing leaves the store unchecked,
    // while an empty map says it was read and held no result, which fails the run if there were
    // matches.
    if (database.empty()) return std::nullopt;
    std::string error;
    auto store = referee::openRefereeStore(database, error);
    if (!store) {
        std::fprintf(stderr, "load: cannot read the referee's store: %s\n", error.c_str());
        return std::nullopt;
    }
    std::map<std::string, int> rules;
    // Matches without a result are left out, so the counts add up to the number of matches that
    // have one.
    for (const std::string& id : matches)
        if (auto result = store->result(id)) ++rules[result->rule];
    return rules;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    // Recognised only as the sole argument, since parse expects a value after each key. Bad usage
    // exits with 2, which keeps it apart from a failed run's 1.
    if (argc == 2 && std::string(argv[1]) == "--help") return std::fputs(kUsage, stdout), 0;
    if (!parse(argc, argv, s)) return std::fputs(kUsage, stderr), 2;
    // By default, writing to a connection the server has closed would end the whole process;
    // ignored, the signal leaves just that write failing.
    signal(SIGPIPE, SIG_IGN);

    // Names of this run only, so a run against a server kept from an earlier one signs up anew.
    const std::string run = std::to_string(std::random_device{}() % 1000000);
    std::vector<std::unique_ptr<LoadPlayer>> players;
    // The last argument depends on the index alone: 1 for the first player, 7920 for the second.
    // It stays the same from run to run while the names change.
    for (int i = 0; i < s.clients; ++i)
        players.push_back(
            std::make_unique<LoadPlayer>(s.server, "load" + run + "-" + std::to_string(i),
                                         "load-password-" + run, s.pace, unsigned(i) * 7919u + 1u));
    std::vector<ProcessWatch> watches;
    for (const auto& [name, pid] : s.watches) watches.emplace_back(name, pid);
    // Taken before any player thread starts, so the CPU baseline does not already hold part of the
    // load.
    for (ProcessWatch& w : watches) w.sample();

    const auto start = Clock::now();
    std::vector<std::thread> threads;
    // No more threads than players, so that no share is empty.
    const int threadCount = std::min(s.threads, s.clients);
    std::vector<std::vector<LoadPlayer*>> shares(threadCount);
    // Dealt out in turn, so shares differ by one player at most: 10 clients on 4 threads give 3,
    // 3, 2 and 2. The pointers are borrowed; the players vector owns the objects and must not lose
    // any until the threads are joined.
    for (int i = 0; i < s.clients; ++i) shares[i % threadCount].push_back(players[i].get());
    std::atomic<int> running{threadCount};
    for (auto& share : shares)
        threads.emplace_back([&, share] {
            runPlayers(share, start, s);
            --running;
        });
    // The main thread does nothing but sample meanwhile. Half a second between samples means a
    // shorter memory peak can be missed.
    while (running > 0) {
        for (ProcessWatch& w : watches) w.sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // The counter shows that the loops have ended; the join also makes what the threads wrote
    // visible to tally.
    for (std::thread& t : threads) t.join();
    // One more sample takes in the CPU time spent since the last round of the loop.
    for (ProcessWatch& w : watches) w.sample();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    const Tally t = tally(players);
    const auto stored = storedResults(s.database, t.matches);
    int recorded = 0;
    if (stored)
        for (const auto& [rule, count] : *stored) recorded += count;

    std::printf(
        "load: %d clients, %.0f s of play (%.0f s in all), a shot every %.1f s, "
        "%.1f s roll\n",
        s.clients, s.seconds, elapsed, s.pace.shotEvery, s.pace.roll);
    std::printf("signed in          %d of %d (%d gave up)\n", t.signedIn, s.clients, t.failed);
    for (const auto& [why, count] : t.failures)
        std::printf("  gave up: %s x%d\n", why.c_str(), count);
    std::printf("matches opened     %zu\n", t.matches.size());
    std::printf("shots sent         %ld\n", t.shotsSent);
    std::printf("shots received     %ld\n", t.shotsTaken);
    std::printf("shots lost         %ld\n", t.shotsLost);
    std::printf("rests sent/taken   %ld / %ld\n", t.restsSent, t.restsTaken);
    std::printf("aims sent/taken    %ld / %ld\n", t.aimsSent, t.aimsTaken);
    // The stamps are in seconds, hence the factor of 1000.
    std::printf("shot one-way ms    p50 %.2f  p99 %.2f  max %.2f\n",
                1000 * percentile(t.shotDelays, 0.5), 1000 * percentile(t.shotDelays, 0.99),
                1000 * percentile(t.shotDelays, 1));
    std::printf(
        "round trip ms      p50 %.2f  p99 %.2f  max %.2f  (rest sent -> next aim heard, "
        "%zu samples)\n",
        1000 * percentile(t.roundTrips, 0.5), 1000 * percentile(t.roundTrips, 0.99),
        1000 * percentile(t.roundTrips, 1), t.roundTrips.size());
    std::printf("records heard      %zu of %zu matches\n", t.recordedHeard.size(),
                t.matches.size());
    if (stored) {
        std::printf("results recorded   %d of %zu matches", recorded, t.matches.size());
        for (const auto& [rule, count] : *stored) std::printf("  %s %d", rule.c_str(), count);
        std::printf("\n");
    } else {
        std::printf("results recorded   not checked (no --database)\n");
    }
    // A stake only moves from loser to winner, so with both sides of each match checked the "lost"
    // figure should be 0.
    if (t.balancesChecked > 0)
        std::printf(
            "coins              %d balances checked: %ld before, %ld after, %ld lost, "
            "%d wrong, %d unknown\n",
            t.balancesChecked, t.coinsBefore, t.coinsAfter, t.coinsBefore - t.coinsAfter,
            t.balancesWrong, t.balancesMissing);
    else
        std::printf("coins              not checked (no balance came back)\n");
    for (const ProcessWatch& w : watches)
        std::printf("%-18s cpu %.1f s  peak rss %.0f MB\n", w.name().c_str(), w.cpuSeconds(),
                    w.peakResidentMegabytes());

    // Unknown balances count as a failure only when some other balance did come back; with none at
    // all the coins are reported as not checked and do not decide the outcome.
    const bool coinsLost = t.balancesWrong > 0 || t.coinsBefore != t.coinsAfter ||
                           (t.balancesChecked > 0 && t.balancesMissing > 0);
    // The store's count decides when it could be read; otherwise the records the players heard of
    // stand in for it. With 100 matches, 99 results fail the run. The test for no matches is
    // needed because 0 < 0 would let a run without any pass.
    const bool lost = t.shotsLost > 0 || t.matches.empty() || coinsLost ||
                      (stored ? recorded : int(t.recordedHeard.size())) < int(t.matches.size());
    if (lost) std::printf("load: FAILED: a shot or coins lost, no match, or a result missing\n");
    return lost ? 1 : 0;
}
