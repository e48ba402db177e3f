#include "referee/Referee.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

#include "referee/componentConnect.h"

namespace referee {
namespace {

namespace protocol = online::referee_protocol;
using Clock = std::chrono::steady_clock;

constexpr const char* kMucNamespace = "http://jabber.org/protocol/muc";
constexpr const char* kMucOwnerNamespace = "http://jabber.org/protocol/muc#owner";
constexpr const char* kMucAdminNamespace = "http://jabber.org/protocol/muc#admin";
constexpr const char* kDataFormsNamespace = "jabber:x:data";
constexpr auto kConnectBound = std::chrono::seconds(10);
constexpr unsigned long kTickMs = 100;
constexpr std::size_t kLoggedChars = 200;

std::string bare(const std::string& jid) { return jid.substr(0, jid.find('/')); }

std::string attribute(xmpp_stanza_t* stanza, const char* name) {
    const char* value = xmpp_stanza_get_attribute(stanza, name);
    return value ? value : "";
}

std::string text(xmpp_stanza_t* stanza) {
    char* buffer = nullptr;
    size_t length = 0;
    if (xmpp_stanza_to_text(stanza, &buffer, &length) != XMPP_EOK) return "";
    std::string out(buffer, length);
    xmpp_free(xmpp_stanza_get_context(stanza), buffer);
    return out;
}

std::string shortened(std::string line) {
    if (line.size() > kLoggedChars) line = line.substr(0, kLoggedChars) + "...";
    return line;
}

// A whole decimal number in [low, high]; nothing else passes (no sign games, no spaces).
std::optional<int> number(const std::string& field, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
        value < low || value > high)
        return std::nullopt;
    return value;
}

bool isMatchId(const std::string& id) {
    return id.size() == protocol::kMatchIdLength &&
           id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 128 bits from the system's random source: a room name nobody can guess or enumerate.
std::string newMatchId() {
    static std::random_device source;
    std::string id;
    const char* digits = "0123456789abcdef";
    for (int word = 0; word < 4; ++word) {
        auto bits = static_cast<std::uint32_t>(source());
        for (int i = 0; i < 8; ++i, bits >>= 4) id += digits[bits & 0xf];
    }
    return id;
}

std::int64_t secondsSinceEpoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void log(const std::string& line) { std::fprintf(stderr, "referee: %s\n", line.c_str()); }

}  // namespace

Referee::Referee(RefereeSettings settings, RefereeStore& store)
    : settings_(std::move(settings)),
      store_(store),
      matchmaker_(newMatchId),
      book_(settings_.resultWait) {
    static const bool initialized = (xmpp_initialize(), true);
    (void)initialized;
    ctx_ = xmpp_ctx_new(nullptr, nullptr);
    conn_ = xmpp_conn_new(ctx_);
}

Referee::~Referee() {
    disconnect();
    xmpp_conn_release(conn_);
    xmpp_ctx_free(ctx_);
}

bool Referee::connect(std::string& error) {
    state_ = State::Connecting;
    if (connectComponent(conn_, settings_.host, settings_.port, settings_.jid, settings_.secret,
                         onConnection, this) != XMPP_EOK) {
        error = "cannot start connecting to " + settings_.host;
        state_ = State::Closed;
        return false;
    }
    auto deadline = Clock::now() + kConnectBound;
    while (state_ == State::Connecting && Clock::now() < deadline) xmpp_run_once(ctx_, 10);
    if (state_ == State::Connected) return true;
    error = state_ == State::Connecting
                ? "no answer from " + settings_.host + ":" + std::to_string(settings_.port)
                : "the server refused the referee " + settings_.jid + " (wrong secret?)";
    return false;
}

bool Referee::poll(unsigned long timeoutMs) {
    xmpp_run_once(ctx_, timeoutMs);
    return state_ == State::Connected;
}

void Referee::run(const std::atomic<bool>& stop) {
    while (!stop && poll(kTickMs)) {
    }
    disconnect();
}

void Referee::disconnect() {
    if (state_ != State::Connected) return;
    state_ = State::Closing;
    xmpp_disconnect(conn_);
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (state_ == State::Closing && Clock::now() < deadline) xmpp_run_once(ctx_, 10);
}

void Referee::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                           void* self) {
    auto* referee = static_cast<Referee*>(self);
    if (event != XMPP_CONN_CONNECT) {
        if (referee->state_ == State::Connected) log("lost the link to the server");
        referee->state_ = State::Closed;
        return;
    }
    referee->state_ = State::Connected;
    xmpp_handler_add(conn, onMessage, nullptr, "message", nullptr, self);
    xmpp_handler_add(conn, onPresence, nullptr, "presence", nullptr, self);
    xmpp_handler_add(conn, onIq, nullptr, "iq", nullptr, self);
    xmpp_timed_handler_add(conn, onTick, kTickMs, self);
    log("serving " + referee->settings_.domain + " as " + referee->settings_.jid);
}

bool Referee::isPlayer(const std::string& jid) const {
    auto at = jid.find('@');
    return at != std::string::npos && at > 0 && jid.size() <= protocol::kMaxJidLength &&
           bare(jid).substr(at + 1) == settings_.domain;
}

int Referee::onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    auto* referee = static_cast<Referee*>(self);
    std::string from = attribute(stanza, "from");
    if (attribute(stanza, "type") == "error") {
        log("a message bounced from " + from + ": " + shortened(text(stanza)));
        return 1;
    }
    // Rooms echo the referee's own presence and subjects; nothing from them needs an answer.
    if (bare(from).find("@" + referee->settings_.mucDomain) != std::string::npos) return 1;
    xmpp_stanza_t* payload = nullptr;
    for (auto* child = xmpp_stanza_get_children(stanza); child;
         child = xmpp_stanza_get_next(child)) {
        const char* ns = xmpp_stanza_is_tag(child) ? xmpp_stanza_get_ns(child) : nullptr;
        if (ns && std::strcmp(ns, protocol::kNamespace) == 0) {
            payload = child;
            break;
        }
    }
    if (!payload) {
        log("ignored a message without a referee request from " + from);
        return 1;
    }
    if (!referee->isPlayer(from)) {
        log("ignored a request from " + from + ", not a player of " + referee->settings_.domain);
        return 1;
    }
    std::string serialized = text(payload);
    if (serialized.size() > protocol::kMaxPayloadBytes) {
        log("ignored a request of " + std::to_string(serialized.size()) + " bytes from " + from +
            " (at most " + std::to_string(protocol::kMaxPayloadBytes) + ")");
        return 1;
    }
    referee->handlePayload(from, payload);
    return 1;
}

void Referee::handlePayload(const std::string& from, xmpp_stanza_t* payload) {
    std::string name = xmpp_stanza_get_name(payload);
    if (name == protocol::kSeek) {
        handleSeek(from, payload);
    } else if (name == protocol::kCancel) {
        if (matchmaker_.cancel(from)) log(from + " stopped waiting");
        sendPayload(from, newPayload(protocol::kCancelled));
    } else if (name == protocol::kResult) {
        handleResult(from, payload);
    } else {
        log("ignored an unknown request <" + shortened(name) + "> from " + from);
    }
    waitingCount_ = matchmaker_.waitingCount();
}

void Referee::handleSeek(const std::string& from, xmpp_stanza_t* payload) {
    auto level = number(attribute(payload, protocol::kLevel), 1, protocol::kMaxLevel);
    if (!level) {
        log("ignored a seek from " + from + " with level \"" +
            shortened(attribute(payload, protocol::kLevel)) + "\" (1 to " +
            std::to_string(protocol::kMaxLevel) + ")");
        return;
    }
    auto pairing = matchmaker_.seek(from, *level);
    sendPayload(from, newPayload(protocol::kQueued));
    if (pairing) openRoom(*pairing);
}

void Referee::handleResult(const std::string& from, xmpp_stanza_t* payload) {
    std::string matchId = attribute(payload, protocol::kMatchId);
    std::string winner = attribute(payload, protocol::kWinner);
    auto shots = number(attribute(payload, protocol::kShots), 0, protocol::kMaxShots);
    if (!isMatchId(matchId) || winner.size() > protocol::kMaxJidLength || !shots) {
        log("ignored a malformed result from " + from + ": " + shortened(text(payload)));
        return;
    }
    // A match opened before a restart of the referee is still open in the store.
    if (!book_.isOpen(matchId)) {
        auto stored = store_.match(matchId);
        if (stored && !store_.result(matchId))
            book_.open(matchId, stored->firstPlayer, stored->secondPlayer);
    }
    std::string refusal;
    auto decision = book_.report(matchId, bare(from), winner, Clock::now(), refusal);
    if (!refusal.empty()) log("ignored a result from " + from + ": " + refusal);
    if (decision) record(*decision);
}

void Referee::openRoom(const Pairing& pairing) {
    std::string room = pairing.id + "@" + settings_.mucDomain;
    rooms_[pairing.id] = RoomSetup{pairing};

    // Entering a room that does not exist makes it, locked until its owner configures it.
    xmpp_stanza_t* enter = xmpp_presence_new(ctx_);
    xmpp_stanza_set_from(enter, settings_.jid.c_str());
    xmpp_stanza_set_to(enter, (room + "/referee").c_str());
    xmpp_stanza_t* muc = xmpp_stanza_new(ctx_);
    xmpp_stanza_set_name(muc, "x");
    xmpp_stanza_set_ns(muc, kMucNamespace);
    xmpp_stanza_add_child_ex(enter, muc, 0);
    xmpp_send(conn_, enter);
    xmpp_stanza_release(enter);

    // A component stamps its own address on everything it sends.
    std::string from = "' from='" + settings_.jid;
    std::string configure = "<iq type='set' to='" + room + from + "' id='room-" + pairing.id +
                            "-config'><query xmlns='" + kMucOwnerNamespace + "'><x xmlns='" +
                            kDataFormsNamespace + "' type='submit'>" +
                            "<field var='FORM_TYPE'><value>"
                            "http://jabber.org/protocol/muc#roomconfig</value></field>"
                            "<field var='muc#roomconfig_membersonly'><value>1</value></field>"
                            "<field var='muc#roomconfig_persistentroom'><value>1</value></field>"
                            "<field var='muc#roomconfig_publicroom'><value>0</value></field>"
                            "</x></query></iq>";
    std::string members = "<iq type='set' to='" + room + from + "' id='room-" + pairing.id +
                          "-members'><query xmlns='" + kMucAdminNamespace + "'>" +
                          "<item affiliation='member' jid='" + bare(pairing.first) + "'/>" +
                          "<item affiliation='member' jid='" + bare(pairing.second) + "'/>" +
                          "</query></iq>";
    for (const auto& xml : {configure, members}) {
        xmpp_stanza_t* iq = xmpp_stanza_new_from_string(ctx_, xml.c_str());
        xmpp_id_handler_add(conn_, onRoomAnswer, xmpp_stanza_get_id(iq), this);
        xmpp_send(conn_, iq);
        xmpp_stanza_release(iq);
    }
}

int Referee::onRoomAnswer(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    std::string id = attribute(stanza, "id");
    std::string matchId = id.substr(std::strlen("room-"), protocol::kMatchIdLength);
    bool ok = attribute(stanza, "type") == "result";
    static_cast<Referee*>(self)->roomAnswered(matchId, ok, ok ? "" : shortened(text(stanza)));
    return 0;
}

void Referee::roomAnswered(const std::string& matchId, bool ok, const std::string& why) {
    auto found = rooms_.find(matchId);
    if (found == rooms_.end()) return;
    RoomSetup& setup = found->second;
    setup.failed |= !ok;
    if (!ok) log("the room of match " + matchId + " refused its set-up: " + why);
    if (++setup.answers < 2) return;
    Pairing pairing = setup.pairing;
    bool failed = setup.failed;
    rooms_.erase(found);

    std::string room = pairing.id + "@" + settings_.mucDomain;
    xmpp_stanza_t* leave = xmpp_presence_new(ctx_);
    xmpp_stanza_set_from(leave, settings_.jid.c_str());
    xmpp_stanza_set_to(leave, (room + "/referee").c_str());
    xmpp_stanza_set_type(leave, "unavailable");
    xmpp_send(conn_, leave);
    xmpp_stanza_release(leave);
    MatchRecord record{pairing.id,          bare(pairing.first), bare(pairing.second),
                       bare(pairing.first), pairing.level,       secondsSinceEpoch()};
    if (failed || !store_.addMatch(record)) {
        log("could not open match " + pairing.id + " for " + record.firstPlayer + " and " +
            record.secondPlayer + "; they may seek again");
        return;
    }
    book_.open(pairing.id, record.firstPlayer, record.secondPlayer);
    for (const auto* side : {&pairing.first, &pairing.second}) {
        xmpp_stanza_t* match = newPayload(protocol::kMatch);
        xmpp_stanza_set_attribute(match, protocol::kId, pairing.id.c_str());
        xmpp_stanza_set_attribute(match, protocol::kRoom, room.c_str());
        const std::string& opponent =
            side == &pairing.first ? record.secondPlayer : record.firstPlayer;
        xmpp_stanza_set_attribute(match, protocol::kOpponent, opponent.c_str());
        xmpp_stanza_set_attribute(match, protocol::kBreaker, record.breaker.c_str());
        xmpp_stanza_set_attribute(match, protocol::kLevel, std::to_string(pairing.level).c_str());
        sendPayload(*side, match);
    }
    log("opened match " + pairing.id + " for " + record.firstPlayer + " and " +
        record.secondPlayer);
}

void Referee::record(const Decision& decision) {
    auto match = store_.match(decision.matchId);
    if (!match || !store_.recordResult(
                      {decision.matchId, decision.winner, decision.rule, secondsSinceEpoch()})) {
        log("could not record the result of match " + decision.matchId);
        return;
    }
    for (const auto* side : {&match->firstPlayer, &match->secondPlayer}) {
        xmpp_stanza_t* recorded = newPayload(protocol::kRecorded);
        xmpp_stanza_set_attribute(recorded, protocol::kMatchId, decision.matchId.c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kWinner, decision.winner.c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kRule, decision.rule.c_str());
        sendPayload(*side, recorded);
    }
    log("recorded match " + decision.matchId + ": winner \"" + decision.winner + "\" (" +
        decision.rule + ")");
}

int Referee::onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    // A player that sent the referee its presence and then goes away stops waiting.
    auto* referee = static_cast<Referee*>(self);
    std::string from = attribute(stanza, "from");
    if (attribute(stanza, "type") == "unavailable" && referee->matchmaker_.cancel(from))
        log(from + " went away while waiting");
    referee->waitingCount_ = referee->matchmaker_.waitingCount();
    return 1;
}

int Referee::onIq(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void*) {
    std::string type = attribute(stanza, "type");
    if (type != "get" && type != "set") return 1;
    xmpp_stanza_t* reply =
        xmpp_stanza_reply_error(stanza, "cancel", "service-unavailable", nullptr);
    if (reply) {
        xmpp_send(conn, reply);
        xmpp_stanza_release(reply);
    }
    return 1;
}

int Referee::onTick(xmpp_conn_t*, void* self) {
    auto* referee = static_cast<Referee*>(self);
    for (const auto& decision : referee->book_.expire(Clock::now())) referee->record(decision);
    return 1;
}

xmpp_stanza_t* Referee::newPayload(const char* name) {
    xmpp_stanza_t* element = xmpp_stanza_new(ctx_);
    xmpp_stanza_set_name(element, name);
    xmpp_stanza_set_ns(element, protocol::kNamespace);
    return element;
}

void Referee::sendPayload(const std::string& to, xmpp_stanza_t* element) {
    xmpp_stanza_t* message = xmpp_message_new(ctx_, nullptr, to.c_str(), nullptr);
    xmpp_stanza_set_from(message, settings_.jid.c_str());
    xmpp_stanza_add_child_ex(message, element, 0);
    xmpp_send(conn_, message);
    xmpp_stanza_release(message);
}

}  // namespace referee
