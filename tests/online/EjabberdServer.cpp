/*
 * Runs a throwaway ejabberd process for one test and drives it through short-lived Erlang nodes.
 * start() settles the names and secrets once, then pairs launch(), which picks ports, writes the
 * config and forks, with waitUntilListening(), which polls the child until it answers or exits.
 * Account commands go through control(), a second process that reaches the server by the same
 * cookie and distribution port. The state that ties this together is pid_: it is positive only
 * while a server child is still to be reaped, and stop() relies on that.
 */
#include "online/EjabberdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace online_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A loaded machine running many suites in parallel under the sanitizer still starts a server
// in a few seconds; past this something is wrong and waiting longer will not help.
constexpr auto kStartBound = std::chrono::seconds(30);
constexpr auto kControlBound = std::chrono::seconds(30);
// Each try may use up the whole of kStartBound, so a start that keeps timing out takes about 3 x
// 30 = 90 s before start() gives up.
constexpr int kLaunchTries = 3;

// Gives two digits per byte, so randomHex(16) is 32 characters long; a byte 0x3f becomes "3f". The
// engine is seeded once per thread, which keeps parallel threads from sharing its state.
std::string randomHex(int bytes) {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::string out;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        auto b = static_cast<unsigned>(engine() & 0xff);
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
    return out;
}

// The kernel hands out a free port for port 0; it is free again once the probe closes, and the
// server takes it a moment later. Another suite may win it in between: launch() then retries.
int freeLoopbackPort() {
    // 0 means failure here: it is the value port keeps when bind() or getsockname() fails, and
    // launch() tests for it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool acceptsConnections(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A file that cannot be opened reads as an empty string, which is how launch() notices a missing
// config template.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Walks back one newline at a time. The loop runs count + 1 times because the first hit is
// normally the newline that ends the text: for "a\nb\nc\n" and a count of 1 it stops at index 5,
// then 3, and returns "c\n". With fewer lines than asked for, rfind() gives npos and the whole
// text is returned.
std::string lastLines(const std::string& text, int count) {
    std::size_t at = text.size();
    for (int i = 0; i <= count && at != std::string::npos && at > 0; ++i)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

void replaceAll(std::string& text, const std::string& blank, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contains the blank is
    // not expanded again and the loop ends.
    for (auto at = text.find(blank); at != std::string::npos; at = text.find(blank, at))
        text.replace(at, blank.size(), value), at += value.size();
}

// Everything the child needs is built before fork(): after it, in a threaded test binary,
// only async-signal-safe calls are allowed.
struct Command {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string output;
};

// Returns the child's pid, or -1 when fork() fails. A failure later in the child, such as a
// program that cannot be run, shows only as exit status 127 when the caller waits for it.
pid_t spawn(const Command& command, bool ownGroup) {
    std::vector<char*> argv, envp;
    // These pointers borrow the strings inside command, so its vectors must not change until the
    // fork. The const_cast only satisfies the signature of execve(), which does not write through
    // them.
    for (auto& a : command.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    for (auto& e : command.environment) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    // setsid() makes the child the leader of a new process group whose id is its own pid; stop()
    // needs that to signal the group as -pid_.
    if (ownGroup) setsid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may die between fork() and prctl(), and then no death signal would ever come. A
    // changed parent pid reveals that case, so the child leaves by itself.
    if (getppid() != parent) _exit(127);
    // Appending keeps the output of earlier launch attempts, since launch() clears the spool but
    // not the logs.
    int out = open(command.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, STDIN_FILENO), close(none);
    // execve() does no PATH search, so the first argument has to be a path to the program. The
    // child gets exactly the environment listed in the command and inherits no variables from the
    // test.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// A test binary that crashed left its server's folder behind (the server itself died with it).
// The folder's name carries the pid of the test that made it; a folder whose test is gone is
// removed by the next test that starts a server.
constexpr const char* kFolderPrefix = "/tmp/cushion-ejabberd-";

void sweepAbandonedFolders() {
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator("/tmp", failed)) {
        std::string path = entry.path().string();
        if (path.rfind(kFolderPrefix, 0) != 0) continue;
        // atoi() stops at the dash after the pid: "/tmp/cushion-ejabberd-1234-abc" gives 1234. A
        // name without a number gives 0 and is left alone by the check below.
        pid_t owner = std::atoi(path.c_str() + std::strlen(kFolderPrefix));
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves
        // that it is gone; EPERM would mean that it lives under another user, so its folder stays.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(path, failed);
    }
}

}  // namespace

// On success error may still hold the reason of an earlier failed attempt, so callers must judge
// by the returned pointer.
std::unique_ptr<EjabberdServer> EjabberdServer::start(std::string& error,
                                                      const std::string& certificate) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<EjabberdServer> server(new EjabberdServer);
    server->certificate_ = certificate;
    server->refereeJid_ = "referee." + server->domain_;
    server->mucDomain_ = "rooms." + server->domain_;
    server->componentSecret_ = randomHex(16);
    server->cookie_ = randomHex(16);
    // The random part keeps the node names of servers running in parallel apart.
    server->node_ = "cushion-" + randomHex(6) + "@localhost";
    sweepAbandonedFolders();
    std::string folder = std::string(kFolderPrefix) + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp() replaces the six X in place, so folder holds the real name afterwards. It is
    // stored in folder_ only then, because the destructor deletes whatever folder_ names.
    if (!mkdtemp(folder.data())) {
        error = "cannot make a temporary folder for ejabberd";
        return nullptr;
    }
    server->folder_ = folder;
    for (int attempt = 1; attempt <= kLaunchTries; ++attempt) {
        if (server->launch(error) && server->waitUntilListening(error)) return server;
        // Clears away a server that was started but never listened, before the next attempt takes
        // new ports and a new spool. It does nothing when the child has already been reaped or was
        // never forked.
        server->stop();
    }
    return nullptr;
}

EjabberdServer::~EjabberdServer() {
    // The server must be gone before its folder is removed, or it could go on writing files there.
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

bool EjabberdServer::launch(std::string& error) {
    clientPort_ = freeLoopbackPort();
    componentPort_ = freeLoopbackPort();
    distributionPort_ = freeLoopbackPort();
    // Each probe closes its socket before the next one opens, so the kernel may hand out the same
    // port twice. The attempt then fails and start() tries again.
    if (!clientPort_ || !componentPort_ || !distributionPort_ || clientPort_ == componentPort_ ||
        clientPort_ == distributionPort_ || componentPort_ == distributionPort_) {
        error = "no free loopback ports";
        return false;
    }
    fs::path root(folder_);
    std::error_code failed;
    // A server killed in an earlier attempt may have left a half-made database, so each attempt
    // begins with an empty spool.
    fs::remove_all(root / "spool", failed);
    fs::create_directories(root / "spool", failed);
    fs::create_directories(root / "logs", failed);
    std::string config = readText(fs::path(CUSHION_SERVER_DIR) / "ejabberd.yml");
    if (config.empty()) {
        error = std::string("cannot read ") + CUSHION_SERVER_DIR + "/ejabberd.yml";
        return false;
    }
    replaceAll(config, "@LOGLEVEL@", "info");
    replaceAll(config, "@DOMAIN@", domain_);
    replaceAll(config, "@LISTEN_IP@", "127.0.0.1");
    replaceAll(config, "@C2S_PORT@", std::to_string(clientPort_));
    replaceAll(config, "@COMPONENT_PORT@", std::to_string(componentPort_));
    replaceAll(config, "@REFEREE_JID@", refereeJid_);
    replaceAll(config, "@COMPONENT_SECRET@", componentSecret_);
    replaceAll(config, "@MUC_DOMAIN@", mucDomain_);
    if (!certificate_.empty()) {
        // The match is on the exact text, indentation included, and the new option goes in right
        // behind it so that it belongs to the same listener. The certfiles key is appended at the
        // top level, so the template has to end with a newline.
        const std::string listener = "    module: ejabberd_c2s\n";
        const auto at = config.find(listener);
        if (at == std::string::npos) {
            error = "ejabberd.yml has no c2s listener to require TLS on";
            return false;
        }
        config.insert(at + listener.size(), "    starttls_required: true\n");
        config += "certfiles:\n  - \"" + certificate_ + "\"\n";
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server is forked.
    std::ofstream(root / "ejabberd.yml") << config;

    // erl directly, not ejabberdctl: as root that switches user with su, which drops the
    // open-file limit. The distribution port is fixed, so no epmd is started or shared.
    Command command;
    // The +sbwt options stop idle schedulers from spinning, which matters with many servers on one
    // machine. The spool path carries its own double quotes because Erlang parses the value of
    // "-mnesia dir" as a term, and a bare path is not one.
    command.arguments = {CUSHION_ERL,
                         "-sname",
                         node_,
                         "-noinput",
                         "+K",
                         "true",
                         "+P",
                         "250000",
                         "+sbwt",
                         "none",
                         "+sbwtdcpu",
                         "none",
                         "+sbwtdio",
                         "none",
                         "-erl_epmd_port",
                         std::to_string(distributionPort_),
                         "-start_epmd",
                         "false",
                         "-setcookie",
                         cookie_,
                         "-mnesia",
                         "dir",
                         "\"" + (root / "spool").string() + "\"",
                         "-s",
                         "ejabberd"};
    command.environment = {"EJABBERD_CONFIG_PATH=" + (root / "ejabberd.yml").string(),
                           "EJABBERD_LOG_PATH=" + (root / "logs" / "ejabberd.log").string(),
                           "ERL_CRASH_DUMP=" + (root / "logs" / "erl_crash.dump").string(),
                           "ERL_LIBS=" CUSHION_EJABBERD_LIBS,
                           "ERL_DIST_PORT=" + std::to_string(distributionPort_),
                           "ERL_MAX_PORTS=32000",
                           "HOME=" + folder_,
                           "PATH=/usr/bin:/bin"};
    command.output = (root / "logs" / "console.log").string();
    pid_ = spawn(command, true);
    if (pid_ < 0) {
        error = "cannot fork ejabberd";
        return false;
    }
    return true;
}

bool EjabberdServer::waitUntilListening(std::string& error) {
    auto deadline = Clock::now() + kStartBound;
    while (Clock::now() < deadline) {
        int status = 0;
        // The exit check comes before the port probes, so a server that died at once is reported
        // without waiting out the bound.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped now and the kernel may reuse its pid; clearing pid_ keeps stop()
            // from signalling a stranger.
            pid_ = -1;
            error = "ejabberd exited while starting:\n" +
                    lastLines(readText(fs::path(folder_) / "logs" / "console.log"), 20);
            return false;
        }
        if (acceptsConnections(clientPort_) && acceptsConnections(componentPort_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error = "ejabberd did not listen within 30 s:\n" +
            lastLines(readText(fs::path(folder_) / "logs" / "console.log"), 20);
    return false;
}

void EjabberdServer::stop() {
    // The guard is vital: with pid_ at -1, kill(pid_, SIGKILL) would address every process the
    // user may signal, and with 0 the test's own group.
    if (pid_ <= 0) return;
    // The folder and everything in it is thrown away, so there is nothing to shut down in
    // order: the whole group (the VM and its helpers) goes at once.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);  // in case the child had not yet made its own group
    int status = 0;
    // Blocks until the killed child is reaped, so no zombie remains and the pid is not given up
    // earlier.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool EjabberdServer::registerAccount(const std::string& name, const std::string& password) {
    // Erlang passes everything after -extra on as plain arguments. Each is its own argv entry and
    // no shell is involved, so the password needs no quoting.
    return control({"-s", "ejabberd_ctl", "-extra", node_, "register", name, domain_, password},
                   "register " + name);
}

bool EjabberdServer::kickUser(const std::string& name) {
    // Not a control command: the server's own call, as its admin tools make it.
    const std::string call = "R = rpc:call('" + node_ + "', ejabberd_sm, kick_user, [<<\"" + name +
                             "\">>, <<\"" + domain_ +
                             "\">>]), io:format(\"~p~n\", [R]), halt(case is_integer(R) of "
                             "true -> 0; false -> 1 end).";
    return control({"-eval", call}, "kick " + name);
}

bool EjabberdServer::control(const std::vector<std::string>& call, const std::string& what) {
    fs::path root(folder_);
    std::string output = (root / "logs" / ("ctl-" + randomHex(4) + ".log")).string();
    Command command;
    // Here the distribution port is the one to dial: it tells this node where the server listens
    // without asking epmd. The node itself does not listen, so it needs no port of its own, and
    // its random name lets several calls overlap.
    command.arguments = {CUSHION_ERL,
                         "-sname",
                         "ctl-" + randomHex(6) + "@localhost",
                         "-hidden",
                         "-noinput",
                         "-erl_epmd_port",
                         std::to_string(distributionPort_),
                         "-dist_listen",
                         "false",
                         "-setcookie",
                         cookie_};
    // The call has to come last, since -extra would swallow any emulator option placed behind it.
    command.arguments.insert(command.arguments.end(), call.begin(), call.end());
    command.environment = {"ERL_LIBS=" CUSHION_EJABBERD_LIBS, "HOME=" + folder_,
                           "PATH=/usr/bin:/bin"};
    command.output = output;
    pid_t pid = spawn(command, false);
    if (pid < 0) return false;
    int status = 0;
    pid_t done = 0;
    auto deadline = Clock::now() + kControlBound;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
        // After the kill the loop goes on until waitpid() has reaped the child. A child ended by a
        // signal fails WIFEXITED below, so a timeout is reported as a failure.
        if (Clock::now() > deadline) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool ok = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok)
        std::fprintf(stderr, "ejabberd would not %s: %s", what.c_str(), readText(output).c_str());
    return ok;
}

}  // namespace online_test
