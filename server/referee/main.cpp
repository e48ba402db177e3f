// cushion_referee: the referee component beside ejabberd, run by server/run.sh (make server).
// It serves until SIGINT or SIGTERM, and exits non-zero when it cannot connect or open its store.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "referee/Referee.h"

namespace {

// Set from a signal handler and read by the main thread, hence atomic.
std::atomic<bool> stopRequested{false};

// Does nothing but set the flag, since very little else is allowed inside a signal handler.
void requestStop(int) { stopRequested = true; }

const char* kUsage =
    "usage: cushion_referee --port N --domain D --secret-file F [--host H] [--jid J]\n"
    "                       [--muc M] [--database PATH|postgresql://...] [--result-wait S]\n"
    "                       [--forfeit-after S]\n"
    "  --port           ejabberd's component port\n"
    "  --domain         the players' XMPP domain\n"
    "  --secret-file    a file holding the component's shared secret (first line)\n"
    "  --host           ejabberd's address (127.0.0.1)\n"
    "  --jid            the component's domain (referee.<domain>)\n"
    "  --muc            the rooms' domain (rooms.<domain>)\n"
    "  --database       an SQLite file (referee.sqlite) or a PostgreSQL connection string\n"
    "  --result-wait    seconds a single report waits for the other side (120)\n"
    "  --forfeit-after  seconds a side of a match may be away before it forfeits (30)\n";

}  // namespace

// Exits with 2 for a bad command line and with 1 when the store, the connection or the run fails;
// help and a requested stop give 0.
int main(int argc, char** argv) {
    std::map<std::string, std::string> options = {{"--host", "127.0.0.1"},
                                                  {"--database", "referee.sqlite"},
                                                  {"--result-wait", "120"},
                                                  {"--forfeit-after", "30"}};
    // Each option takes the argument after it, and a repeated option keeps its last value. An
    // option standing last has no value and is refused.
    for (int i = 1; i < argc; ++i) {
        std::string key = argv[i];
        if (key == "--help") return std::fputs(kUsage, stdout), 0;
        bool known = key == "--port" || key == "--domain" || key == "--secret-file" ||
                     key == "--host" || key == "--jid" || key == "--muc" || key == "--database" ||
                     key == "--result-wait" || key == "--forfeit-after";
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "referee: %s %s\n%s", known ? "no value for" : "unknown option",
                         key.c_str(), kUsage);
            return 2;
        }
        options[key] = argv[++i];
    }
    referee::RefereeSettings settings;
    settings.host = options["--host"];
    settings.domain = options["--domain"];
    // These two have no entry in the defaults, so count tells whether they were given. Otherwise
    // they derive from the domain: example.org gives referee.example.org and rooms.example.org.
    settings.jid = options.count("--jid") ? options["--jid"] : "referee." + settings.domain;
    settings.mucDomain = options.count("--muc") ? options["--muc"] : "rooms." + settings.domain;
    try {
        // A missing --port reads as an empty string, on which stoi throws, so it ends in the same
        // message as a malformed or out-of-range number.
        settings.port = std::stoi(options["--port"]);
        settings.resultWait = std::chrono::seconds(std::stoi(options["--result-wait"]));
        settings.forfeitAfter = std::chrono::seconds(std::stoi(options["--forfeit-after"]));
    } catch (const std::exception&) {
        std::fprintf(stderr,
                     "referee: --port, --result-wait and --forfeit-after take whole numbers\n%s",
                     kUsage);
        return 2;
    }
    std::ifstream secretFile(options["--secret-file"]);
    // A file that cannot be read leaves the secret empty, which the check below turns into the
    // usage error.
    std::getline(secretFile, settings.secret);
    if (settings.domain.empty() || settings.port <= 0 || settings.port > 65535 ||
        settings.secret.empty()) {
        std::fprintf(stderr,
                     "referee: --port, --domain and a readable --secret-file are needed\n%s",
                     kUsage);
        return 2;
    }

    std::string error;
    auto store = referee::openRefereeStore(options["--database"], error);
    if (!store) {
        std::fprintf(stderr, "referee: %s\n", error.c_str());
        return 1;
    }
    // Writing to a connection the peer has closed would otherwise kill the process; with SIGPIPE
    // ignored the write returns an error. The stop handlers go in before connecting, so a signal
    // during that time sets the flag.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGINT, requestStop);
    signal(SIGTERM, requestStop);
    // The store is declared earlier and is therefore destroyed after the referee that uses it.
    referee::Referee referee(settings, *store);
    if (!referee.connect(error)) {
        std::fprintf(stderr, "referee: %s\n", error.c_str());
        return 1;
    }
    referee.run(stopRequested);
    std::fprintf(stderr, "referee: stopped\n");
    // A run that ended without a stop request counts as a failure.
    return stopRequested ? 0 : 1;
}
