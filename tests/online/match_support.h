#pragma once

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "client_support.h"
#include "helpers/GameRun.h"

/// Game processes playing online matches through the suite's server, each headless with its
/// own account, and what each printed of its match.
namespace match_test {

using testing_support::GameRun;
using testing_support::runGame;

/// One game process's run, read from what it printed.
struct Side {
    GameRun run;
    std::string level, outcome;
    long shots = -1;
    std::vector<double> differences;         ///< one per shot replayed here
    std::set<long> sent, played;             ///< shots struck here, shots heard and replayed here
    std::map<long, std::string> livesShown;  ///< the lives label as each shot was struck

    explicit Side(GameRun r) : run(std::move(r)) {
        std::smatch m;
        static const std::regex result(
            "online match ([0-9]+) (won|lost|unfinished) shots ([0-9]+)");
        if (std::regex_search(run.output, m, result)) {
            level = m[1];
            outcome = m[2];
            shots = std::stol(m[3]);
        }
        static const std::regex difference("online: largest difference ([-+.e0-9]+)");
        static const std::regex shot("online: shot ([0-9]+) (sent|played), lives shown ([0-9]+)");
        for (std::sregex_iterator i(run.output.begin(), run.output.end(), difference), end;
             i != end; ++i)
            differences.push_back(std::stod((*i)[1]));
        for (std::sregex_iterator i(run.output.begin(), run.output.end(), shot), end; i != end;
             ++i) {
            const long n = std::stol((*i)[1]);
            ((*i)[2] == "sent" ? sent : played).insert(n);
            livesShown[n] = (*i)[3];
        }
    }
    double largestDifference() const {
        double largest = 0;
        for (double d : differences) largest = std::max(largest, d);
        return largest;
    }
    /// The end of what the run printed, for a failure's message.
    std::string tail() const {
        return run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    }
};

class MatchSuite : public client_test::ClientSuite {
protected:
    static constexpr const char* kPassword = "match-password-1";

    /// A new account of a name no other test uses.
    std::string account(const std::string& name) {
        const std::string made = name + std::to_string(++accounts_);
        EXPECT_TRUE(server_->registerAccount(made, kPassword));
        names_.push_back(made);
        return made;
    }
    /// The file holding `account`'s password.
    std::string passwordFile(const std::string& account) {
        return file(account + ".pw", std::string(kPassword) + "\n");
    }
    /// "HOST:PORT@DOMAIN" of the suite's server.
    std::string serverFlag() const {
        return "127.0.0.1:" + std::to_string(server_->clientPort()) + "@" + server_->domain();
    }
    /// A new account and the flags that sign a headless game in with it.
    std::string player(const std::string& name) {
        const std::string made = account(name);
        return "--headless --no-ads --server " + serverFlag() + " --account " + made +
               " --password-file " + passwordFile(made);
    }
    std::vector<std::string> names_;
};

}  // namespace match_test
