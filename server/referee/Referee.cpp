/*
 * Runs the referee as an event loop on one libstrophe connection: static callbacks get the object
 * as `self`, filter the stanza and pass it to a member handler. A request flows from onMessage
 * through handlePayload to the matchmaker or the friend openings; a pairing goes to openRoom, and
 * once the room has answered twice, roomAnswered holds the stakes, opens the match in the book and
 * tells both sides. Reports, absences and timeouts end in decisions that record writes to the
 * store and announces. connect has to succeed before poll or run is of use, and `state_` is how
 * the callbacks tell those loops what happened to the link.
 */
#include "referee/Referee.h"

#include <algorithm>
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
// Serves both as the longest wait of one poll in run and as the period of onTick, so a timeout is
// noticed up to about this much late.
constexpr unsigned long kTickMs = 100;
constexpr std::size_t kLoggedChars = 200;

// Without a slash, find gives npos and the whole string is kept: "ann@host/phone" becomes
// "ann@host", and "ann@host" stays as it is.
std::string bare(const std::string& jid) { return jid.substr(0, jid.find('/')); }

// A missing attribute comes back as an empty string, since a std::string must not be built from
// null. Callers that have to tell missing from empty, as stakeOf does, ask libstrophe directly.
std::string attribute(xmpp_stanza_t* stanza, const char* name) {
    const char* value = xmpp_stanza_get_attribute(stanza, name);
    return value ? value : "";
}

std::string text(xmpp_stanza_t* stanza) {
    char* buffer = nullptr;
    size_t length = 0;
    if (xmpp_stanza_to_text(stanza, &buffer, &length) != XMPP_EOK) return "";
    std::string out(buffer, length);
    // The buffer came from the allocator of the stanza's context, so it has to go back through
    // xmpp_free and not through free or delete.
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
    // The end check refuses trailing characters: "12x" parses as 12 but stops at the x. A number
    // too large for an int sets `error`, and an empty field, such as a missing attribute, is
    // refused as well.
    if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
        value < low || value > high)
        return std::nullopt;
    return value;
}

// Accepts the form newMatchId makes, lowercase hex digits. kMatchIdLength has to equal the 32
// characters made there, or handleResult would turn down the reports of real matches.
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
        // Takes the lowest four bits first, so the word 0x1234abcd adds "dcba4321"; four words of
        // eight digits give 32 characters.
        for (int i = 0; i < 8; ++i, bits >>= 4) id += digits[bits & 0xf];
    }
    return id;
}

// Wall-clock time, for records that outlive the process. Waits and deadlines use the steady Clock
// instead, which does not jump when the system time is set but means nothing after a reboot.
std::int64_t secondsSinceEpoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void log(const std::string& line) { std::fprintf(stderr, "referee: %s\n", line.c_str()); }

}  // namespace

// Members are initialised in the order the class declares them, so `settings_` is filled before
// the waits are read from it. They must be read from `settings_`, because the parameter has been
// moved from by then.
Referee::Referee(RefereeSettings settings, RefereeStore& store)
    : settings_(std::move(settings)),
      store_(store),
      matchmaker_(newMatchId),
      openings_(newMatchId, settings_.openWait),
      book_(settings_.resultWait, settings_.forfeitAfter) {
    // A static local runs its initialiser once per process, however many referees are made; the
    // comma expression gives the void call a value to store.
    static const bool initialized = (xmpp_initialize(), true);
    (void)initialized;
    ctx_ = xmpp_ctx_new(nullptr, nullptr);
    conn_ = xmpp_conn_new(ctx_);
}

Referee::~Referee() {
    // Has to come first: closing still runs the event loop, whose callbacks use this object and
    // its connection. The connection is then released before the context it was made from.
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
    // onConnection runs inside xmpp_run_once and moves `state_` on, which ends this loop early;
    // otherwise the deadline does.
    auto deadline = Clock::now() + kConnectBound;
    while (state_ == State::Connecting && Clock::now() < deadline) xmpp_run_once(ctx_, 10);
    if (state_ == State::Connected) {
        // Matches opened before a restart go on: their stakes are held until they are decided.
        // Who is still there is not known (the server answers no probe from a component):
        // every side counts as away from now until a device of it announces itself again.
        auto now = Clock::now();
        // A set, so that a player with several open matches is marked away and asked to announce
        // itself once.
        std::set<std::string> players;
        for (const auto& match : store_.openMatches()) {
            book_.open(match.id, match.firstPlayer, match.secondPlayer);
            players.insert({match.firstPlayer, match.secondPlayer});
        }
        for (const auto& player : players) {
            book_.away(player, now);
            sendPayload(player, newPayload(protocol::kAnnounce));
        }
        return true;
    }
    // Still Connecting means that the deadline passed without an event; any other state here was
    // set by onConnection when the server ended the attempt.
    error = state_ == State::Connecting
                ? "no answer from " + settings_.host + ":" + std::to_string(settings_.port)
                : "the server refused the referee " + settings_.jid + " (wrong secret?)";
    return false;
}

bool Referee::poll(unsigned long timeoutMs) {
    xmpp_run_once(ctx_, timeoutMs);
    // Read after the loop has run, because a callback in that very call may have closed the link.
    return state_ == State::Connected;
}

void Referee::run(const std::atomic<bool>& stop) {
    // The body is empty because the work happens in the callbacks that poll triggers. `stop` is
    // looked at between polls, so an idle referee notices it within about one tick.
    while (!stop && poll(kTickMs)) {
    }
    disconnect();
}

void Referee::disconnect() {
    // Makes a second call harmless, as when run has already disconnected and the destructor does
    // it again, and skips the closing exchange when the link is already gone.
    if (state_ != State::Connected) return;
    // Set before the loop below so that onConnection takes the coming event as a wanted end and
    // does not log a lost link. That event sets Closed and ends the wait, which otherwise lasts
    // two seconds.
    state_ = State::Closing;
    xmpp_disconnect(conn_);
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (state_ == State::Closing && Clock::now() < deadline) xmpp_run_once(ctx_, 10);
}

void Referee::onConnection(xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                           void* self) {
    auto* referee = static_cast<Referee*>(self);
    // Every event other than a successful connect counts as the end of the link, whether the
    // server refused the login, the connection dropped or disconnect asked for it.
    if (event != XMPP_CONN_CONNECT) {
        if (referee->state_ == State::Connected) log("lost the link to the server");
        referee->state_ = State::Closed;
        return;
    }
    referee->state_ = State::Connected;
    // The null filters match any namespace and type, so the callbacks sort stanzas themselves. A
    // handler stays registered as long as it returns 1, which is why the early exits in onMessage
    // return 1 too.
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
    // Comes before all other checks because an error must not be answered: the reply could bounce
    // as well and start a loop.
    if (attribute(stanza, "type") == "error") {
        log("a message bounced from " + from + ": " + shortened(text(stanza)));
        return 1;
    }
    // Rooms echo the referee's own presence and subjects; nothing from them needs an answer.
    if (bare(from).find("@" + referee->settings_.mucDomain) != std::string::npos) return 1;
    xmpp_stanza_t* payload = nullptr;
    // Picks the first child element in the referee's namespace, wherever it stands among the
    // others; further ones in the same message are not handled. Text nodes are skipped, as they
    // carry no namespace.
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
    // The limit applies to the request element as serialised again, not to the whole message
    // around it.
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
    } else if (name == protocol::kOpen) {
        handleOpen(from, payload);
    } else if (name == protocol::kCancel) {
        // Both cancels have to run, since a device may wait in either place. The first result is
        // kept in a variable and the second call stands on the left of ||, so neither is skipped.
        bool seeking = matchmaker_.cancel(from);
        if (openings_.cancel(from) || seeking) log(from + " stopped waiting");
        // Sent even if nothing was waiting, so a client whose cancel crosses with a pairing still
        // gets its answer.
        sendPayload(from, newPayload(protocol::kCancelled));
    } else if (name == protocol::kBalance) {
        handleBalance(from);
    } else if (name == protocol::kResult) {
        handleResult(from, payload);
    } else {
        log("ignored an unknown request <" + shortened(name) + "> from " + from);
    }
    // A copy for readers on other threads, which must not touch the matchmaker itself. It has to
    // be refreshed after whatever may change the queue, here and in onPresence, and it leaves out
    // those waiting for a friend.
    waitingCount_ = matchmaker_.waitingCount();
}

std::optional<int> Referee::stakeOf(const std::string& from, xmpp_stanza_t* payload) {
    const char* field = xmpp_stanza_get_attribute(payload, protocol::kStake);
    // A request without the attribute gets the first stake of the list, whereas one with an
    // unusable value is refused.
    if (!field) return protocol::kStakes.front();
    // The last stake is the upper bound, so kStakes has to stay in ascending order; a larger stake
    // placed earlier in the list would be turned down. The search then drops values in between
    // that are not listed.
    auto stake = number(field, 1, protocol::kStakes.back());
    if (!stake || std::find(protocol::kStakes.begin(), protocol::kStakes.end(), *stake) ==
                      protocol::kStakes.end()) {
        log("ignored a <" + std::string(xmpp_stanza_get_name(payload)) + "> from " + from +
            " with stake \"" + shortened(field) + "\" (not one of the stakes)");
        return std::nullopt;
    }
    return stake;
}

// Exactly enough is enough: 100 coins cover a stake of 100. Nothing is set aside here, so the
// balance may have changed when the room is ready, and holdStakes looks again.
bool Referee::covers(const std::string& from, int stake) {
    auto coins = store_.balance(bare(from));
    if (coins && *coins >= stake) return true;
    log(coins ? bare(from) + " cannot cover a stake of " + std::to_string(stake) + " with " +
                    std::to_string(*coins) + " coins"
              : "could not read the balance of " + bare(from));
    // An unreadable balance is reported as a failure and not as a lack of coins, so the player is
    // not told something that may be untrue.
    refuse(from, coins ? protocol::kRefusedCoins : protocol::kRefusedFailed, stake);
    return false;
}

void Referee::refuse(const std::string& to, const char* reason, int stake) {
    xmpp_stanza_t* refused = newPayload(protocol::kRefused);
    xmpp_stanza_set_attribute(refused, protocol::kReason, reason);
    xmpp_stanza_set_attribute(refused, protocol::kStake, std::to_string(stake).c_str());
    // The attribute is left out when the balance cannot be read, so that a failed lookup does not
    // look like zero coins.
    if (auto coins = store_.balance(bare(to)))
        xmpp_stanza_set_attribute(refused, protocol::kCoins, std::to_string(*coins).c_str());
    sendPayload(to, refused);
}

void Referee::handleSeek(const std::string& from, xmpp_stanza_t* payload) {
    // The level is mandatory, unlike the stake: a missing attribute reads as "" and number refuses
    // it.
    auto level = number(attribute(payload, protocol::kLevel), 1, protocol::kMaxLevel);
    if (!level) {
        log("ignored a seek from " + from + " with level \"" +
            shortened(attribute(payload, protocol::kLevel)) + "\" (1 to " +
            std::to_string(protocol::kMaxLevel) + ")");
        return;
    }
    auto stake = stakeOf(from, payload);
    if (!stake || !covers(from, *stake)) return;
    auto pairing = matchmaker_.seek(from, *level, *stake);
    // Goes out before openRoom so that a client sees its request accepted before any match or
    // refusal that follows, even when it is paired at once.
    sendPayload(from, newPayload(protocol::kQueued));
    if (pairing) openRoom(*pairing);
}

void Referee::handleOpen(const std::string& from, xmpp_stanza_t* payload) {
    std::string opponent = attribute(payload, protocol::kOpponent);
    auto level = number(attribute(payload, protocol::kLevel), 1, protocol::kMaxLevel);
    // The opponent has to be an account without a device part, since the asker cannot know which
    // device will answer, and it must not be the asker's own account.
    if (!isPlayer(opponent) || opponent.find('/') != std::string::npos || opponent == bare(from) ||
        !level) {
        log("ignored a malformed open from " + from + ": " + shortened(text(payload)));
        return;
    }
    auto stake = stakeOf(from, payload);
    if (!stake || !covers(from, *stake)) return;
    auto outcome = openings_.ask({from, opponent, *stake, *level, Clock::now()});
    sendPayload(from, newPayload(protocol::kQueued));
    // Both sides are refused, each with the stake it named itself: if one opened for 50 and the
    // other for 100, the first reads 50 and the second 100.
    if (outcome.disagreeing) {
        log(bare(from) + " and " + opponent + " opened a match on different terms");
        refuse(from, protocol::kRefusedTerms, *stake);
        refuse(outcome.disagreeing->player, protocol::kRefusedTerms, outcome.disagreeing->stake);
    }
    if (outcome.pairing) openRoom(*outcome.pairing);
}

void Referee::handleBalance(const std::string& from) {
    auto coins = store_.balance(bare(from));
    if (!coins) {
        log("could not read the balance of " + bare(from));
        return;
    }
    // The answer carries the same element name as the request; the coins attribute is what sets it
    // apart.
    xmpp_stanza_t* balance = newPayload(protocol::kBalance);
    xmpp_stanza_set_attribute(balance, protocol::kCoins, std::to_string(*coins).c_str());
    sendPayload(from, balance);
}

void Referee::handleResult(const std::string& from, xmpp_stanza_t* payload) {
    std::string matchId = attribute(payload, protocol::kMatchId);
    std::string winner = attribute(payload, protocol::kWinner);
    auto shots = number(attribute(payload, protocol::kShots), 0, protocol::kMaxShots);
    // An empty winner passes this check and is left to the book to judge; a winner that is given
    // has to be an account without a device part.
    if (!isMatchId(matchId) || winner.size() > protocol::kMaxJidLength ||
        winner.find('/') != std::string::npos || !shots) {
        log("ignored a malformed result from " + from + ": " + shortened(text(payload)));
        return;
    }
    // A match opened before a restart of the referee is still open in the store.
    if (!book_.isOpen(matchId)) {
        auto stored = store_.match(matchId);
        // Reopened only while the store has no result for it, so that a late or repeated report
        // cannot get a decided match settled a second time.
        if (stored && !store_.result(matchId))
            book_.open(matchId, stored->firstPlayer, stored->secondPlayer);
    }
    std::string refusal;
    // The two outcomes are separate: a refusal is only logged, and without a decision nothing is
    // stored or sent yet.
    auto decision = book_.report(matchId, bare(from), winner, Clock::now(), refusal);
    if (!refusal.empty()) log("ignored a result from " + from + ": " + refusal);
    if (decision) record(*decision);
}

void Referee::openRoom(const Pairing& pairing) {
    std::string room = pairing.id + "@" + settings_.mucDomain;
    // Keeps the pairing until the room has answered; roomAnswered finds it again by the match id
    // that is part of each request's id.
    rooms_[pairing.id] = RoomSetup{pairing};

    // Entering a room that does not exist makes it, locked until its owner configures it.
    xmpp_stanza_t* enter = xmpp_presence_new(ctx_);
    xmpp_stanza_set_from(enter, settings_.jid.c_str());
    xmpp_stanza_set_to(enter, (room + "/referee").c_str());
    xmpp_stanza_t* muc = xmpp_stanza_new(ctx_);
    xmpp_stanza_set_name(muc, "x");
    xmpp_stanza_set_ns(muc, kMucNamespace);
    // The 0 hands over the reference instead of adding one, so releasing `enter` frees `muc` too,
    // and `muc` must not be released on its own.
    xmpp_stanza_add_child_ex(enter, muc, 0);
    xmpp_send(conn_, enter);
    xmpp_stanza_release(enter);

    // A component stamps its own address on everything it sends.
    std::string from = "' from='" + settings_.jid;
    // `from` begins with the quote that closes the `to` value and leaves its own value open, so
    // the pieces join to to='ROOM' from='JID' id='room-ID-config'. The room is made persistent
    // because the referee leaves it after set-up, perhaps before a player has entered, and a
    // temporary room vanishes with its last occupant.
    std::string configure = "<iq type='set' to='" + room + from + "' id='room-" + pairing.id +
                            "-config'><query xmlns='" + kMucOwnerNamespace + "'><x xmlns='" +
                            kDataFormsNamespace + "' type='submit'>" +
                            "<field var='FORM_TYPE'><value>"
                            "http://jabber.org/protocol/muc#roomconfig</value></field>"
                            "<field var='muc#roomconfig_membersonly'><value>1</value></field>"
                            "<field var='muc#roomconfig_persistentroom'><value>1</value></field>"
                            "<field var='muc#roomconfig_publicroom'><value>0</value></field>"
                            "</x></query></iq>";
    // Membership goes to the bare addresses, so a player may enter from any device of the account
    // and not just the one that asked.
    std::string members = "<iq type='set' to='" + room + from + "' id='room-" + pairing.id +
                          "-members'><query xmlns='" + kMucAdminNamespace + "'>" +
                          "<item affiliation='member' jid='" + bare(pairing.first) + "'/>" +
                          "<item affiliation='member' jid='" + bare(pairing.second) + "'/>" +
                          "</query></iq>";
    // The order matters: the configuration unlocks the new room and makes it members-only, and the
    // member list follows it.
    for (const auto& xml : {configure, members}) {
        xmpp_stanza_t* iq = xmpp_stanza_new_from_string(ctx_, xml.c_str());
        // Registered before sending, under the id of this one request, so that the answer reaches
        // onRoomAnswer.
        xmpp_id_handler_add(conn_, onRoomAnswer, xmpp_stanza_get_id(iq), this);
        xmpp_send(conn_, iq);
        xmpp_stanza_release(iq);
    }
}

int Referee::onRoomAnswer(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    std::string id = attribute(stanza, "id");
    // Cuts the match id out of "room-ID-config" or "room-ID-members" by skipping five characters.
    // The ending is dropped because roomAnswered counts answers and does not care which came
    // first.
    std::string matchId = id.substr(std::strlen("room-"), protocol::kMatchIdLength);
    bool ok = attribute(stanza, "type") == "result";
    static_cast<Referee*>(self)->roomAnswered(matchId, ok, ok ? "" : shortened(text(stanza)));
    // Returning 0 removes the handler, as a request gets a single answer.
    return 0;
}

void Referee::roomAnswered(const std::string& matchId, bool ok, const std::string& why) {
    auto found = rooms_.find(matchId);
    if (found == rooms_.end()) return;
    RoomSetup& setup = found->second;
    // A failure sticks: if one request is refused and the other accepted, the set-up as a whole
    // has failed.
    setup.failed |= !ok;
    if (!ok) log("the room of match " + matchId + " refused its set-up: " + why);
    // Waits for both answers even after a failure, so that the entry is erased once and no answer
    // is still due for it.
    if (++setup.answers < 2) return;
    // Copied out because erasing the entry leaves `setup` dangling.
    Pairing pairing = setup.pairing;
    bool failed = setup.failed;
    rooms_.erase(found);

    std::string room = pairing.id + "@" + settings_.mucDomain;
    xmpp_stanza_t* leave = xmpp_presence_new(ctx_);
    xmpp_stanza_set_from(leave, settings_.jid.c_str());
    xmpp_stanza_set_to(leave, (room + "/referee").c_str());
    // An unavailable presence to its own place in the room is how the referee leaves, whether or
    // not the set-up worked.
    xmpp_stanza_set_type(leave, "unavailable");
    xmpp_send(conn_, leave);
    xmpp_stanza_release(leave);
    // The first player of the pairing is also the breaker, the fourth field here.
    MatchRecord record{pairing.id,          bare(pairing.first), bare(pairing.second),
                       bare(pairing.first), pairing.level,       secondsSinceEpoch(),
                       pairing.stake};
    // Must succeed before the match enters the book or anyone hears of it; otherwise a match could
    // be played and decided without stakes behind it. On failure both sides have already been
    // refused.
    if (!holdStakes(pairing, record, failed)) return;
    book_.open(pairing.id, record.firstPlayer, record.secondPlayer);
    // Read after the hold, so the figures sent are those that remain once the stakes are taken. A
    // balance that cannot be read is shown as 0.
    auto coins = std::make_pair(store_.balance(record.firstPlayer).value_or(0),
                                store_.balance(record.secondPlayer).value_or(0));
    // Goes to the very device that asked, while the opponent is named by account. Each side sees
    // its own coins first: with 900 and 400 left, the first player gets 900 and 400, the second
    // 400 and 900.
    for (const auto* side : {&pairing.first, &pairing.second}) {
        xmpp_stanza_t* match = newPayload(protocol::kMatch);
        xmpp_stanza_set_attribute(match, protocol::kId, pairing.id.c_str());
        xmpp_stanza_set_attribute(match, protocol::kRoom, room.c_str());
        const std::string& opponent =
            side == &pairing.first ? record.secondPlayer : record.firstPlayer;
        xmpp_stanza_set_attribute(match, protocol::kOpponent, opponent.c_str());
        xmpp_stanza_set_attribute(match, protocol::kBreaker, record.breaker.c_str());
        xmpp_stanza_set_attribute(match, protocol::kLevel, std::to_string(pairing.level).c_str());
        xmpp_stanza_set_attribute(match, protocol::kStake, std::to_string(pairing.stake).c_str());
        bool first = side == &pairing.first;
        xmpp_stanza_set_attribute(match, protocol::kCoins,
                                  std::to_string(first ? coins.first : coins.second).c_str());
        xmpp_stanza_set_attribute(match, protocol::kOpponentCoins,
                                  std::to_string(first ? coins.second : coins.first).c_str());
        sendPayload(*side, match);
    }
    log("opened match " + pairing.id + " for " + record.firstPlayer + " and " +
        record.secondPlayer + ", holding " + std::to_string(pairing.stake) + " coins from each");
}

bool Referee::holdStakes(const Pairing& pairing, const MatchRecord& record, bool roomFailed) {
    // Another match may have taken a side's coins since it asked; the store checks again.
    bool short0 = store_.balance(record.firstPlayer).value_or(0) < pairing.stake;
    bool short1 = store_.balance(record.secondPlayer).value_or(0) < pairing.stake;
    // addMatch stands last so that it runs only when the room is ready and both balances suffice;
    // in the other cases the store is left untouched.
    if (!roomFailed && !short0 && !short1 && store_.addMatch(record)) return true;
    log("could not open match " + pairing.id + " for " + record.firstPlayer + " and " +
        record.secondPlayer + "; they may seek again");
    const char* why[2] = {protocol::kRefusedFailed, protocol::kRefusedFailed};
    // Tells each side its own part: if only the first is short, it reads the coins reason and the
    // second the opponent reason; if both are short, both read the coins reason. With neither
    // short, the room or the store failed and the general reason stays.
    if (short0 || short1) {
        why[0] = short0 ? protocol::kRefusedCoins : protocol::kRefusedOpponent;
        why[1] = short1 ? protocol::kRefusedCoins : protocol::kRefusedOpponent;
    }
    refuse(pairing.first, why[0], pairing.stake);
    refuse(pairing.second, why[1], pairing.stake);
    return false;
}

void Referee::record(const Decision& decision) {
    // The decision carries no player names, so they are taken from the stored match. Nobody is
    // told of a result the store did not accept.
    auto match = store_.match(decision.matchId);
    if (!match || !store_.recordResult(
                      {decision.matchId, decision.winner, decision.rule, secondsSinceEpoch()})) {
        log("could not record the result of match " + decision.matchId);
        return;
    }
    // Read back from the store, which works out the payout when it records the result; the
    // balances below are likewise those after payment.
    auto payout = store_.result(decision.matchId).value_or(ResultRecord{}).payout;
    std::string coins[2] = {std::to_string(store_.balance(match->firstPlayer).value_or(0)),
                            std::to_string(store_.balance(match->secondPlayer).value_or(0))};
    // Sent to the accounts and not to devices, because the device that asked for the match may be
    // gone by now. `1 - side` picks the other player's coins.
    for (int side : {0, 1}) {
        xmpp_stanza_t* recorded = newPayload(protocol::kRecorded);
        xmpp_stanza_set_attribute(recorded, protocol::kMatchId, decision.matchId.c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kWinner, decision.winner.c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kRule, decision.rule.c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kPayout, std::to_string(payout).c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kCoins, coins[side].c_str());
        xmpp_stanza_set_attribute(recorded, protocol::kOpponentCoins, coins[1 - side].c_str());
        sendPayload(side == 0 ? match->firstPlayer : match->secondPlayer, recorded);
    }
    log("recorded match " + decision.matchId + ": winner \"" + decision.winner + "\" (" +
        decision.rule + "), paid " + std::to_string(payout));
}

int Referee::onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* self) {
    auto* referee = static_cast<Referee*>(self);
    std::string from = attribute(stanza, "from");
    // Presence from the match rooms arrives here as well and is dropped by the check on the
    // players' domain.
    if (referee->isPlayer(from)) referee->handlePresence(from, attribute(stanza, "type"));
    referee->waitingCount_ = referee->matchmaker_.waitingCount();
    return 1;
}

void Referee::handlePresence(const std::string& from, const std::string& type) {
    // A player that sent the referee its presence and then goes away stops waiting; one whose
    // last device goes during a match is away from then on, until a device comes back.
    std::string player = bare(from);
    // In XMPP an available presence has no type. It is repeated when a status changes, which the
    // set absorbs.
    if (type.empty()) {
        devices_[player].insert(from);
        book_.back(player);
        return;
    }
    if (type != "unavailable") return;
    // Uses the full address, so what is withdrawn is the wait of the device that left.
    bool seeking = matchmaker_.cancel(from);
    if (openings_.cancel(from) || seeking) log(from + " went away while waiting");
    auto known = devices_.find(player);
    if (known != devices_.end()) {
        known->second.erase(from);
        // With a phone and a laptop present, the phone leaving changes nothing for the match; once
        // the laptop goes too, the entry is removed and the absence starts. A player without an
        // entry, as after a restart, counts as away at once.
        if (!known->second.empty()) return;
        devices_.erase(known);
    }
    book_.away(player, Clock::now());
}

int Referee::onIq(xmpp_conn_t* conn, xmpp_stanza_t* stanza, void*) {
    std::string type = attribute(stanza, "type");
    // XMPP wants an answer to each get and set, so these are turned down politely; results and
    // errors must not be answered. The room's replies are dealt with in onRoomAnswer.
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
    auto now = Clock::now();
    // Settles matches whose time ran out without a further message to trigger it. Timed handlers
    // run inside xmpp_run_once, so this shares the thread, and needs no lock, with the other
    // callbacks.
    for (const auto& decision : referee->book_.expire(now)) referee->record(decision);
    for (const auto& ask : referee->openings_.expire(now)) {
        log(ask.player + " opened a match " + ask.opponent + " never answered");
        referee->refuse(ask.player, protocol::kRefusedExpired, ask.stake);
    }
    return 1;
}

// The caller owns the returned element and passes it on to sendPayload, which takes that ownership
// over.
xmpp_stanza_t* Referee::newPayload(const char* name) {
    xmpp_stanza_t* element = xmpp_stanza_new(ctx_);
    xmpp_stanza_set_name(element, name);
    xmpp_stanza_set_ns(element, protocol::kNamespace);
    return element;
}

void Referee::sendPayload(const std::string& to, xmpp_stanza_t* element) {
    xmpp_stanza_t* message = xmpp_message_new(ctx_, nullptr, to.c_str(), nullptr);
    xmpp_stanza_set_from(message, settings_.jid.c_str());
    // Takes over the caller's reference, so the release below frees the element along with the
    // message and callers must not touch it afterwards.
    xmpp_stanza_add_child_ex(message, element, 0);
    xmpp_send(conn_, message);
    xmpp_stanza_release(message);
}

}  // namespace referee
