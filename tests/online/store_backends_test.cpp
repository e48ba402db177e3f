// The referee's store, the same cases on both back ends: an SQLite file and a private
// PostgreSQL server started for this suite.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "online/RefereeProtocol.h"
#include "referee/RefereeStore.h"

namespace online_test {
namespace {

namespace fs = std::filesystem;
namespace protocol = online::referee_protocol;

// Runs a PostgreSQL program to its end; as root it runs as the "postgres" account, since the
// server refuses to run as root. Its output goes to `log`.
bool runPostgresTool(const std::vector<std::string>& arguments, const std::string& log) {
    // execv needs a null-terminated array of plain char pointers. These point into the strings of
    // `arguments`, which outlive the call, and building the array before the fork leaves the child
    // little to do.
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The account is looked up before the fork, so a root run on a machine without "postgres"
    // fails here and no child is started.
    const passwd* account = geteuid() == 0 ? getpwnam("postgres") : nullptr;
    if (geteuid() == 0 && !account) return false;
    pid_t pid = fork();
    if (pid == 0) {
        // The group must change before the user: once setuid has given up root, setgid would be
        // refused. The child leaves through _exit, so it neither runs the parent's exit handlers
        // nor flushes its copied output buffers.
        if (account && (setgid(account->pw_gid) != 0 || setuid(account->pw_uid) != 0)) _exit(126);
        // The log is opened after the account change, so a new log belongs to the account that
        // runs the tool. Append mode keeps the output of initdb, pg_ctl start and pg_ctl stop
        // together in one file.
        if (!freopen(log.c_str(), "a", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(126);
        execv(argv[0], argv.data());
        // Reached when execv fails, for example because the program is not there; the parent then
        // sees a non-zero status and returns false.
        _exit(127);
    }
    int status = 0;
    // A failed fork gives -1 and stops the chain before waitpid. A tool killed by a signal counts
    // as a failure, just like a non-zero exit.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A throw-away PostgreSQL cluster in a temporary folder, reached through a socket in that
// folder only (no TCP listener), so suites in parallel never meet.
class PostgresServer {
public:
    // Gives a running server, or null with the reason in `why`. Each step needs the one before it:
    // folder, ownership, initdb, server start.
    static std::unique_ptr<PostgresServer> start(std::string& why) {
        if (!*CUSHION_INITDB || !*CUSHION_PG_CTL) {
            why = "PostgreSQL's initdb and pg_ctl are not installed (Debian package postgresql)";
            return nullptr;
        }
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/cushion-pg-XXXXXX";
        if (!mkdtemp(folder)) return why = "no temporary folder", nullptr;
        // From here the object owns the folder: an early return destroys it and so removes the
        // folder, and since running_ is still false, no stop is attempted.
        std::unique_ptr<PostgresServer> server(new PostgresServer(folder));
        // mkdtemp makes a folder that its creator alone can enter. When that is root, the
        // "postgres" account needs ownership before initdb can write there.
        if (const passwd* account = geteuid() == 0 ? getpwnam("postgres") : nullptr)
            if (chown(folder, account->pw_uid, account->pw_gid) != 0)
                return why = "cannot hand the folder to postgres", nullptr;
        std::string data = server->folder_ + "/data";
        std::string log = server->folder_ + "/log";
        // The || starts the server only after initdb has succeeded. With -w, pg_ctl returns once
        // the server is ready or 60 seconds have passed, so a true result means clients can
        // connect. Turning fsync off trades crash durability for speed, which a throw-away cluster
        // can afford.
        if (!runPostgresTool({CUSHION_INITDB, "-D", data, "-U", "cushion", "-A", "trust", "-E",
                              "UTF8", "--no-sync"},
                             log) ||
            !runPostgresTool(
                {CUSHION_PG_CTL, "-D", data, "-l", log, "-w", "-t", "60", "-o",
                 "-k " + server->folder_ + " -c listen_addresses='' -c fsync=off", "start"},
                log)) {
            // The log is copied into `why` before the return, because destroying `server` deletes
            // the folder that holds it.
            why = "PostgreSQL did not start:\n" + readText(log);
            return nullptr;
        }
        server->running_ = true;
        return server;
    }
    ~PostgresServer() {
        // The server is stopped before its folder goes, and -w waits for that. Immediate mode
        // skips the orderly shutdown, as the data is deleted next.
        if (running_)
            runPostgresTool(
                {CUSHION_PG_CTL, "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"},
                folder_ + "/log");
        // The overload with an error code reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // libpq takes a host that begins with a slash as the folder of a Unix socket, which is the one
    // given to the server with -k. The user is the one initdb created with -U.
    std::string connection() const { return "postgresql://cushion@/postgres?host=" + folder_; }

private:
    explicit PostgresServer(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
    bool running_ = false;
};

// The parameter names the back end. One SQLite folder and one PostgreSQL server serve the whole
// suite, so data outlives a test: each test must begin with freshStore() or clear the tables
// itself.
class RefereeStoreTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        char folder[] = "/tmp/cushion-store-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        sqliteFolder_ = folder;
        std::string why;
        // The static raw pointer takes over ownership until TearDownTestSuite deletes it. A server
        // that cannot start fails no test; its reason is kept for the skip message.
        postgres_ = PostgresServer::start(why).release();
        if (!postgres_) {
            postgresMissing_ = why;
            std::fprintf(stderr, "store tests: skipping PostgreSQL: %s\n", why.c_str());
        }
    }
    static void TearDownTestSuite() {
        delete postgres_;
        postgres_ = nullptr;
        std::error_code ignored;
        fs::remove_all(sqliteFolder_, ignored);
    }
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the helpers below use postgres_
        // without checking it.
        if (std::string(GetParam()) == "postgresql" && !postgres_) GTEST_SKIP() << postgresMissing_;
    }
    // A store that holds nothing yet: a new SQLite file, or the PostgreSQL database emptied.
    std::unique_ptr<referee::RefereeStore> freshStore() {
        std::string error;
        std::string where = location();
        // A missing file is no error for fs::remove, so the first test passes here too. PostgreSQL
        // is emptied after the opening instead, because TRUNCATE needs the tables and a new
        // cluster has none until a store has been opened.
        if (std::string(GetParam()) == "sqlite") fs::remove(where);
        auto store = referee::openRefereeStore(where, error);
        EXPECT_NE(store, nullptr) << error;
        if (store && std::string(GetParam()) == "postgresql") cleanPostgres();
        return store;
    }
    // Opens the same location without clearing it. In `store = reopen()` the new store is opened
    // while the old one still exists, so both are briefly connected.
    std::unique_ptr<referee::RefereeStore> reopen() {
        std::string error;
        auto store = referee::openRefereeStore(location(), error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    std::string location() {
        return std::string(GetParam()) == "sqlite" ? sqliteFolder_ + "/referee.sqlite"
                                                   : postgres_->connection();
    }
    // Runs SQL straight on the back end, past the store, as an older referee would have.
    void executeRaw(const char* sql) {
        if (std::string(GetParam()) == "sqlite") {
            sqlite3* db = nullptr;
            // sqlite3_open creates the file when it is missing, which the migration test relies on
            // after removing it.
            ASSERT_EQ(sqlite3_open(location().c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
            sqlite3_free(error);
            sqlite3_close(db);
            return;
        }
        PGconn* db = PQconnectdb(postgres_->connection().c_str());
        // PQexec accepts several statements in one string and returns the result of the last one.
        // PGRES_COMMAND_OK means that statement returned no rows, so `sql` must not end with a
        // SELECT.
        PGresult* done = PQexec(db, sql);
        EXPECT_EQ(PQresultStatus(done), PGRES_COMMAND_OK) << PQerrorMessage(db);
        PQclear(done);
        PQfinish(db);
    }
    void cleanPostgres() {
        // The store itself deletes nothing: the referee never forgets a result.
        PGconn* db = PQconnectdb(postgres_->connection().c_str());
        // The tables refer to each other by foreign keys, and PostgreSQL refuses to truncate a
        // referenced table unless the referring ones are named in the same command.
        PGresult* emptied = PQexec(db, "TRUNCATE results, matches, balances, players");
        EXPECT_EQ(PQresultStatus(emptied), PGRES_COMMAND_OK) << PQerrorMessage(db);
        PQclear(emptied);
        PQfinish(db);
    }

    static std::string sqliteFolder_;
    static PostgresServer* postgres_;
    static std::string postgresMissing_;
};

std::string RefereeStoreTest::sqliteFolder_;
PostgresServer* RefereeStoreTest::postgres_ = nullptr;
std::string RefereeStoreTest::postgresMissing_;

// The stake is not given here; tests that play for coins set it on a copy.
const referee::MatchRecord kMatch{std::string(32, 'a'),
                                  "eve@cushion.localhost",
                                  "fay@cushion.localhost",
                                  "eve@cushion.localhost",
                                  7,
                                  1766640000};

TEST_P(RefereeStoreTest, KeepsMatchesAndOneResultEach) {
    auto store = freshStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->addMatch(kMatch));
    EXPECT_FALSE(store->addMatch(kMatch)) << "a match id is used once";
    auto match = store->match(kMatch.id);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->firstPlayer, kMatch.firstPlayer);
    EXPECT_EQ(match->secondPlayer, kMatch.secondPlayer);
    EXPECT_EQ(match->breaker, kMatch.breaker);
    EXPECT_EQ(match->level, 7);
    EXPECT_EQ(match->openedAt, kMatch.openedAt);
    EXPECT_FALSE(store->result(kMatch.id));

    ASSERT_TRUE(
        store->recordResult({kMatch.id, "fay@cushion.localhost", protocol::kRuleAgreed, 5}));
    // This try differs in winner and time, so reading back fay and 5 below proves that the first
    // result was kept and not overwritten.
    EXPECT_FALSE(
        store->recordResult({kMatch.id, "eve@cushion.localhost", protocol::kRuleAgreed, 6}))
        << "a second result for the same match was taken";

    // What was recorded survives a new connection to the store.
    store = reopen();
    ASSERT_NE(store, nullptr);
    auto result = store->result(kMatch.id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->winner, "fay@cushion.localhost");
    EXPECT_EQ(result->rule, protocol::kRuleAgreed);
    EXPECT_EQ(result->recordedAt, 5);
    struct Standing {
        const char* jid;
        int matches, wins, losses;
    };
    // One decided match counts as played for both players. Someone who never played still gets a
    // record, all zeros, and not an empty answer.
    for (const auto& s :
         {Standing{"fay@cushion.localhost", 1, 1, 0}, Standing{"eve@cushion.localhost", 1, 0, 1},
          Standing{"nobody@cushion.localhost", 0, 0, 0}}) {
        auto player = store->player(s.jid);
        ASSERT_TRUE(player) << s.jid;
        EXPECT_EQ(player->matches, s.matches) << s.jid;
        EXPECT_EQ(player->wins, s.wins) << s.jid;
        EXPECT_EQ(player->losses, s.losses) << s.jid;
    }
}

TEST_P(RefereeStoreTest, RefusesResultsThatDoNotFitTheMatch) {
    auto store = freshStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->addMatch(kMatch));
    // The winner is empty, so the refusal cannot come from a name that does not belong to the
    // match.
    EXPECT_FALSE(store->recordResult({std::string(32, 'b'), "", protocol::kRuleAgreed, 1}))
        << "a result for a match never opened";
    EXPECT_FALSE(
        store->recordResult({kMatch.id, "gus@cushion.localhost", protocol::kRuleAgreed, 1}))
        << "a winner who did not play";
    // The match is open but still counts 0: matches are counted when a result is recorded, and a
    // refused result changes nothing.
    EXPECT_EQ(store->player("eve@cushion.localhost")->matches, 0);

    ASSERT_TRUE(store->recordResult({kMatch.id, "", protocol::kRuleDisputed, 1}));
    for (const char* jid : {"eve@cushion.localhost", "fay@cushion.localhost"}) {
        auto player = store->player(jid);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->matches, 1);
        EXPECT_EQ(player->wins + player->losses, 0) << "a disputed match has no winner";
    }
}

constexpr const char* kEve = "eve@cushion.localhost";
constexpr const char* kFay = "fay@cushion.localhost";

TEST_P(RefereeStoreTest, HoldsBothStakesAndPaysEachResultOnce) {
    struct Case {
        const char* name;
        std::string winner;
        const char* rule;
        std::int64_t payout, eve, fay;  // after the result
    };
    const int start = protocol::kStartingCoins;
    // With 500 from each side the pot is 1000. The winner ends at start - 500 + 1000 = start + 500
    // and the loser stays at start - 500. A dispute returns 500 to each, which is not a payout, so
    // payout is 0.
    const Case cases[] = {
        {"fay wins", kFay, protocol::kRuleAgreed, 1000, start - 500, start + 500},
        {"eve wins by forfeit", kEve, protocol::kRuleForfeit, 1000, start + 500, start - 500},
        {"disputed", "", protocol::kRuleDisputed, 0, start, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same match id and players, so it needs an emptied store.
        auto store = freshStore();
        ASSERT_NE(store, nullptr);
        referee::MatchRecord match = kMatch;
        match.stake = 500;
        ASSERT_TRUE(store->addMatch(match));
        // The stakes leave both balances when the match opens, not when it ends.
        EXPECT_EQ(store->balance(kEve), start - 500);
        EXPECT_EQ(store->balance(kFay), start - 500);
        ASSERT_EQ(store->openMatches().size(), 1u);
        EXPECT_EQ(store->openMatches()[0].stake, 500);

        ASSERT_TRUE(store->recordResult({match.id, c.winner, c.rule, 5}));
        // Whatever comes again, after a restart too, pays nothing more.
        store = reopen();
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->recordResult({match.id, c.winner, c.rule, 6}));
        // A different claim must fail as well as an exact repeat; in the disputed case it would
        // otherwise turn a refund into a win.
        EXPECT_FALSE(store->recordResult({match.id, kEve, protocol::kRuleAgreed, 7}));
        EXPECT_EQ(store->balance(kEve), c.eve);
        EXPECT_EQ(store->balance(kFay), c.fay);
        EXPECT_EQ(store->result(match.id)->payout, c.payout);
        EXPECT_TRUE(store->openMatches().empty());
        EXPECT_EQ(store->balance("nobody@cushion.localhost"), start);
    }
}

// The stakes here rely on a start of 1000 coins: two matches of 500 bring eve and fay to exactly
// 0. Another starting amount would need other stakes.
TEST_P(RefereeStoreTest, AStakeNobodyCanCoverOpensNothing) {
    auto store = freshStore();
    ASSERT_NE(store, nullptr);
    referee::MatchRecord first = kMatch;
    first.stake = 500;
    ASSERT_TRUE(store->addMatch(first));
    // eve has 500 left: a second match of 500 is fine, a third is not, and one of 2000 never.
    referee::MatchRecord second = first;
    second.id = std::string(32, 'b');
    ASSERT_TRUE(store->addMatch(second));
    for (auto [id, stake] : {std::pair{'c', 500}, std::pair{'d', 2000}}) {
        referee::MatchRecord more = first;
        more.id = std::string(32, id);
        more.stake = stake;
        EXPECT_FALSE(store->addMatch(more)) << stake;
        // Taking the stakes and keeping the match succeed or fail together, so a refused id must
        // not be found afterwards.
        EXPECT_FALSE(store->match(more.id)) << "a match nobody paid for was kept";
    }
    // gus could cover it, eve not: what was taken from gus goes back with the whole match.
    referee::MatchRecord withGus = first;
    withGus.id = std::string(32, 'e');
    // The breaker changes along with the first player, so that it still names someone in this
    // match.
    withGus.firstPlayer = withGus.breaker = "gus@cushion.localhost";
    withGus.secondPlayer = kEve;
    withGus.stake = 100;
    EXPECT_FALSE(store->addMatch(withGus));
    EXPECT_EQ(store->balance("gus@cushion.localhost"), protocol::kStartingCoins);
    EXPECT_EQ(store->balance(kEve), 0);
    EXPECT_EQ(store->balance(kFay), 0);
    // The two matches that were paid for remain open; the three refused ones left nothing behind.
    EXPECT_EQ(store->openMatches().size(), 2u);
}

TEST_P(RefereeStoreTest, AStoreOfTheFirstVersionIsMigratedWithItsMatches) {
    // freshStore() would create today's tables, so the old ones are cleared by hand. Dropping
    // schema_version too leaves no record of a newer layout.
    if (std::string(GetParam()) == "sqlite") {
        fs::remove(location());
    } else {
        executeRaw("DROP TABLE IF EXISTS results, matches, balances, players, schema_version");
    }
    // The tables as the first referee made them, with one match played and one still open.
    executeRaw(R"sql(
        CREATE TABLE players (jid TEXT PRIMARY KEY, matches INTEGER NOT NULL DEFAULT 0,
            wins INTEGER NOT NULL DEFAULT 0, losses INTEGER NOT NULL DEFAULT 0);
        CREATE TABLE matches (id TEXT PRIMARY KEY,
            first_player TEXT NOT NULL REFERENCES players (jid),
            second_player TEXT NOT NULL REFERENCES players (jid), breaker TEXT NOT NULL,
            level INTEGER NOT NULL, opened_at BIGINT NOT NULL);
        CREATE TABLE results (match_id TEXT PRIMARY KEY REFERENCES matches (id),
            winner TEXT NOT NULL, rule TEXT NOT NULL, recorded_at BIGINT NOT NULL);
        INSERT INTO players (jid, matches, wins) VALUES ('eve@cushion.localhost', 1, 1);
        INSERT INTO players (jid, matches, losses) VALUES ('fay@cushion.localhost', 1, 1);
        INSERT INTO matches VALUES ('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 'eve@cushion.localhost',
            'fay@cushion.localhost', 'eve@cushion.localhost', 3, 100);
        INSERT INTO results VALUES ('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', 'eve@cushion.localhost',
            'agreed', 200);
        INSERT INTO matches VALUES ('bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', 'fay@cushion.localhost',
            'eve@cushion.localhost', 'fay@cushion.localhost', 4, 300);
    )sql");
    // The first pass migrates the old tables and the second opens the result. Equal checks in both
    // show that opening again neither repeats the migration nor changes balances.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "migrated" : "opened again");
        auto store = reopen();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->result(std::string(32, 'a'))->winner, kEve);
        EXPECT_EQ(store->result(std::string(32, 'a'))->payout, 0);
        EXPECT_EQ(store->player(kEve)->wins, 1);
        auto open = store->openMatches();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].id, std::string(32, 'b'));
        EXPECT_EQ(open[0].stake, 0) << "a match from before stakes holds none";
        // Old players begin with the full starting coins, and eve's earlier win adds nothing to
        // them.
        EXPECT_EQ(store->balance(kEve), protocol::kStartingCoins);
    }
    // The open match ends with nothing to pay; new matches play for stakes.
    auto store = reopen();
    // The stake is 0, so fay wins 0 and stays at the starting amount; the stake of 100 below then
    // leaves start - 100.
    ASSERT_TRUE(store->recordResult({std::string(32, 'b'), kFay, protocol::kRuleAgreed, 400}));
    EXPECT_EQ(store->balance(kFay), protocol::kStartingCoins);
    referee::MatchRecord match = kMatch;
    match.id = std::string(32, 'c');
    match.stake = 100;
    ASSERT_TRUE(store->addMatch(match));
    EXPECT_EQ(store->balance(kFay), protocol::kStartingCoins - 100);
}

// The parameter becomes the end of the test name, so it must hold characters that GoogleTest
// allows there. A new value also needs its own branches in the fixture, where location() sends
// anything but "sqlite" to PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, RefereeStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// A plain TEST, since it needs neither the fixture's folder nor its server and so runs even where
// PostgreSQL is missing.
TEST(RefereeStoreOpen, AStoreThatCannotBeOpenedIsAClearError) {
    const char* places[] = {"/nonexistent-folder/referee.sqlite",
                            "postgresql://cushion@/postgres?host=/nonexistent-folder", ""};
    for (const char* where : places) {
        // Declared inside the loop, so a message from one place cannot satisfy the check for the
        // next.
        std::string error;
        EXPECT_EQ(referee::openRefereeStore(where, error), nullptr) << where;
        EXPECT_FALSE(error.empty()) << where;
    }
}

}  // namespace
}  // namespace online_test
