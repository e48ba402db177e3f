/*
 * Builds the friends window of the menu and keeps it in step with the online client. The builder
 * makes the widgets, stores references to them in the panel and gives the buttons handlers that
 * call it. While the window is active, the panel compares the client's status and revision
 * counters with those it last drew, and redraws when one differs. A redraw also rebuilds the two
 * lists that turn a row number into a friend's address or a notice's key, so a click acts on what
 * the row last showed. Outcomes come back through the client's models, not as return values.
 */
#include "scenes/FriendsPanel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "frontend/InitMenuScript.h"
#include "localization/Localization.h"
#include "online/OnlineSession.h"
#include "scenes/GameSetup.h"
#include "scenes/menuWidgets.h"

using namespace engine;
namespace ui = menuWidgets;
using online::Friends;
using online::Matchmaking;
namespace protocol = online::referee_protocol;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kCardSize{760, 680};
// Heights of the rows, measured from the card's centre with up positive. The card is 680 high, so
// its edges lie at 340 and -340.
constexpr float kStatusRow = 250, kFormTop = 165, kTopRow = 198, kStakeRow = 138,
                kStakeLineRow = 92;
// Friend rows fall at 40, -14, -68 and -122, and notice rows at -180 and -234. With rows 50 high,
// the last friend row ends at -147 and the first notice starts at -155. The second notice ends at
// -259, just above the Close button's top at -262, so another row of either kind needs the layout
// moved.
constexpr float kFriendTop = 40, kRowStep = 54, kNoticeTop = -180, kCloseRow = -290;
// Stake buttons are centred at -70, 30, 130 and so on. A third one ends at 175, 15 short of the
// "play someone" button, whose left edge is at 190; a fourth would lie over it.
constexpr float kStakeButtonWidth = 90, kStakeButtonStep = 100, kFirstStakeButton = -70;
constexpr std::size_t kNameLength = 32;  // the longest account name the server takes
const Color kFieldColor = Color::rgb255(6, 14, 13);

online::OnlineClient& client() { return OnlineSession::instance().client(); }

std::string presenceKey(const Friends::Friend& f) {
    // An unanswered friend request comes before presence: whatever presence the entry carries, the
    // row says that the friend was asked.
    if (f.awaitingAnswer) return "FriendAsked";
    switch (f.presence) {
        case Friends::Presence::offline:
            return "FriendOffline";
        case Friends::Presence::online:
            return "FriendOnline";
        case Friends::Presence::inMatch:
            return "FriendInMatch";
    }
    // Reached when the value matches no case. Leaving out a default lets the compiler warn when a
    // new presence has no text here.
    return "FriendOffline";
}

/// A one-line field of `size` at `offset`, its placeholder the table entry for `hintKey`.
TextField& field(GameObject& parent, const std::string& name, const std::string& hintKey,
                 Vec2 offset, Vec2 size, std::size_t maxLength, bool password = false) {
    Image& back = ui::box(parent, name, kCentre, offset, size, kFieldColor, 10);
    back.raycastTarget = true;
    GameObject& box = back.gameObject();
    box.AddComponent<Button>();
    // The text is 28 narrower than its box, which leaves 14 at each side: a 440 wide field has 412
    // for its text.
    Text& text = ui::label(box, "Text", "", kCentre, {0, 0}, {size.x - 28, size.y}, 22);
    text.alignment = Text::Align::Left;
    auto& f = box.AddComponent<TextField>();
    f.label = Ref<Text>(&text);
    f.placeholder = Localization::Get(hintKey);
    f.maxLength = maxLength;
    f.password = password;
    return f;
}

/// What the player reads when the referee turns a match down.
std::string refusalText(const Matchmaking::Refusal& r) {
    const std::string stake = std::to_string(r.stake);
    // A negative balance means the amount is not known and is shown as "?". A stake of 50 with
    // coins at -1 fills the message with "50" and "?".
    if (r.reason == protocol::kRefusedCoins)
        return Localization::Format("RefusedCoins", stake,
                                    r.coins < 0 ? "?" : std::to_string(r.coins));
    if (r.reason == protocol::kRefusedOpponent)
        return Localization::Format("RefusedOpponent", stake);
    if (r.reason == protocol::kRefusedExpired) return Localization::Get("RefusedExpired");
    if (r.reason == protocol::kRefusedTerms) return Localization::Get("RefusedTerms");
    // A reason that matches none of the above still gets a general message, so the line is not
    // left blank after a refusal.
    return Localization::Get("RefusedFailed");
}

/// A click handler that runs `action` on the panel while it lives.
std::function<void()> onPanel(FriendsPanel& panel, std::function<void(FriendsPanel&)> action) {
    // The handler keeps a Ref, not the reference passed in, because it is stored in a widget and
    // may be called after the panel is gone; get() then gives null and the click does nothing.
    Ref<FriendsPanel> target(&panel);
    return [target, action] {
        if (FriendsPanel* p = target.get()) action(*p);
    };
}

}  // namespace

void FriendsPanel::OnEnable() {
    // -1 marks everything as not yet seen. For the status it also makes refresh() treat a client
    // that is already signed in as newly signed in, which is what asks for the balance on opening.
    seenFriends_ = seenInvitations_ = seenStatus_ = seenMatchmaking_ = seenWallet_ = -1;
    refresh();
}

void FriendsPanel::Update() {
    online::OnlineClient& c = client();
    if (c.friends().revision() != seenFriends_ || c.invitations().revision() != seenInvitations_ ||
        int(c.status()) != seenStatus_ || c.matchmaking().revision() != seenMatchmaking_ ||
        c.matchmaking().wallet().revision() != seenWallet_)
        refresh();
}

void FriendsPanel::refresh() {
    online::OnlineClient& c = client();
    const bool signedIn = c.status() == online::OnlineClient::Status::signedIn;
    // The balance may have moved since the last look (a match on another device): ask again
    // whenever the window opens signed in or the player signs in.
    if (signedIn && seenStatus_ != int(c.status())) c.matchmaking().askBalance();
    // The status may be stored only after the balance test above, which needs the old value.
    // Storing the counters before drawing means that a later change differs from them and brings
    // another redraw.
    seenFriends_ = c.friends().revision();
    seenInvitations_ = c.invitations().revision();
    seenStatus_ = int(c.status());
    seenMatchmaking_ = c.matchmaking().revision();
    seenWallet_ = c.matchmaking().wallet().revision();

    if (statusText) {
        statusText->text = Localization::Get(online::OnlineClient::messageKey(c.status()));
        if (signedIn) statusText->text += "  " + online::jidNode(c.jid());
    }
    setActive(signInForm, !signedIn);
    setActive(signedInBar, signedIn);
    showStakes(signedIn);

    // Friends with an invitation of ours out say so in place of their presence.
    std::vector<std::string> invited;
    // The pending list holds both directions; here the outgoing ones are picked out, and the
    // incoming ones become notices further down.
    for (const auto& i : c.invitations().pending())
        if (i.outgoing) invited.push_back(i.peer);
    // invite() and remove() look up their row in this list, so it must keep the order in which the
    // rows are filled below.
    shownFriends_.clear();
    for (const Friends::Friend& f : c.friends().list()) shownFriends_.push_back(f.jid);
    for (int i = 0; i < int(friendRows.size()); ++i) {
        const FriendRow& row = friendRows[i];
        // With two friends and four rows, rows 0 and 1 are shown and rows 2 and 3 hidden. Signed
        // out, all of them are hidden, whatever the list still holds.
        const bool used = signedIn && i < int(shownFriends_.size());
        setActive(row.row, used);
        if (!used) continue;
        // The index is in range because shownFriends_ was just filled from this same list, one
        // entry for each friend.
        const Friends::Friend& f = c.friends().list()[i];
        const bool out = std::find(invited.begin(), invited.end(), f.jid) != invited.end();
        if (row.name) row.name->text = online::jidNode(f.jid);
        if (row.presence)
            row.presence->text = Localization::Get(out ? "InvitationSent" : presenceKey(f));
    }
    setActive(emptyText, signedIn && shownFriends_.empty());

    // Invitations come before friend requests. With one invitation and two requests, the two rows
    // show the invitation and the first request; the second request moves up once an earlier
    // notice has gone.
    shownNotices_.clear();
    for (const auto& i : c.invitations().pending())
        if (!i.outgoing && !i.answered) shownNotices_.push_back({true, i.id});
    for (const std::string& jid : c.friends().requests()) shownNotices_.push_back({false, jid});
    for (int i = 0; i < int(noticeRows.size()); ++i) {
        const NoticeRow& row = noticeRows[i];
        const bool used = signedIn && i < int(shownNotices_.size());
        setActive(row.row, used);
        if (!used || !row.text) continue;
        const Notice& n = shownNotices_[i];
        // For a friend request the key is already the address to show. For an invitation it is an
        // id, so the loop below finds the sender and the stake by it.
        std::string who = n.key, what = Localization::Get("FriendRequests");
        if (n.invitation)
            for (const auto& inv : c.invitations().pending())
                if (inv.id == n.key) {
                    who = inv.peer;
                    what = Localization::Format("InvitationFrom", std::to_string(inv.stake));
                }
        row.text->text = online::jidNode(who) + " " + what;
    }
}

void FriendsPanel::showStakes(bool signedIn) {
    const Matchmaking& m = client().matchmaking();
    setActive(stakeBar, signedIn);
    // Marked as the settings mark the choice in force.
    for (std::size_t i = 0; i < stakeButtons.size() && i < protocol::kStakes.size(); ++i)
        if (GameObject* b = stakeButtons[i].get())
            ui::tint(*b, protocol::kStakes[i] == stake_ ? ui::colors::orange : ui::colors::grey);
    // Any state other than idle counts as asking. The seek and cancel buttons share one place on
    // the bar, so exactly one of them may be active.
    const bool asking = m.state() != Matchmaking::State::idle;
    setActive(playSomeoneButton, !asking);
    setActive(cancelSeekButton, asking);
    if (balanceText) {
        // A negative count means the balance is not known yet and leaves the text empty, while a
        // balance of 0 is shown as a number.
        const long long coins = m.wallet().coins();
        balanceText->text =
            coins < 0 ? "" : Localization::Format("OnlineBalance", std::to_string(coins));
    }
    // A running search hides an earlier refusal. The waiting text takes the stake from the
    // matchmaking, not from stake_, because the player can pick another stake while the search
    // goes on.
    if (stakeLine)
        stakeLine->text = asking ? Localization::Format("StakeWaiting", std::to_string(m.stake()))
                          : m.refusal() ? refusalText(*m.refusal())
                                        : "";
}

void FriendsPanel::signIn() {
    if (!nameField || !passwordField) return;
    client().signIn(nameField->text(), passwordField->text());
    // The field is cleared straight after the call, without waiting for the outcome, so another
    // attempt needs the password typed again. The name stays.
    passwordField->setText("");
}

void FriendsPanel::createAccount() {
    if (!nameField || !passwordField) return;
    client().createAccount(nameField->text(), passwordField->text());
    passwordField->setText("");
}

void FriendsPanel::addFriend() {
    if (!friendField) return;
    const std::string name = friendField->text();
    // A name that fails the check stays in the field to be corrected; the field is cleared only
    // once a request has been handed on.
    if (!online::OnlineClient::validName(name)) {
        Log::print("friends: \"", name, "\" is not an account name; no request sent");
        return;
    }
    const std::string address = client().addressOf(name);
    Log::print("friends: asking ", address);
    client().friends().add(address);
    friendField->setText("");
}

void FriendsPanel::playAsGuest() {
    // A platform games service (the phone's) may sign the player in to itself as well.
    if (HostActivity* host = Platform::currentActivity()) host->call("signIn", {});
    // The guest sign-in does not depend on the platform's: it runs with no host activity too, and
    // the result of the host call is not looked at.
    client().signInAsGuest();
}

void FriendsPanel::signOut() { client().signOut(); }

void FriendsPanel::invite(int row) {
    // The list may have become shorter since the row was drawn, so a row past its end is ignored.
    if (row < int(shownFriends_.size()))
        client().invitations().invite(shownFriends_[row], Time::time(), highestOpenLevel(), stake_);
}

void FriendsPanel::chooseStake(int index) {
    if (index < 0 || index >= int(protocol::kStakes.size())) return;
    stake_ = protocol::kStakes[index];
    // stake_ has no revision for Update() to notice, so the new mark must be drawn from here. A
    // search already running keeps the stake it was started with.
    refresh();
}

void FriendsPanel::playSomeone() {
    if (client().status() != online::OnlineClient::Status::signedIn) return;
    const int level = highestOpenLevel();
    Log::print("friends: playing someone for ", stake_, " coins on level ", level);
    client().matchmaking().seek(level, stake_);
}

void FriendsPanel::cancelSeek() { client().matchmaking().cancel(); }

void FriendsPanel::remove(int row) {
    if (row < int(shownFriends_.size())) client().friends().remove(shownFriends_[row]);
}

void FriendsPanel::acceptNotice(int row) {
    if (row >= int(shownNotices_.size())) return;
    // Copied, not referenced: refresh() rebuilds shownNotices_, and a reference into it would then
    // dangle.
    const Notice n = shownNotices_[row];
    if (n.invitation)
        client().invitations().accept(n.key);
    else
        client().friends().accept(n.key);
    refresh();
}

void FriendsPanel::declineNotice(int row) {
    if (row >= int(shownNotices_.size())) return;
    const Notice n = shownNotices_[row];
    if (n.invitation)
        client().invitations().decline(n.key);
    else
        client().friends().decline(n.key);
    refresh();
}

namespace menuParts {

GameObject& buildFriends(GameObject& canvas, InitMenuScript& menu) {
    GameObject& card = ui::modal(canvas, "FriendsPanel", "FriendsTitle", kCardSize);
    GameObject& window = *card.transform().parent();
    // The panel sits on the window, the card's parent, because that is the object the Close button
    // hides; showing it again runs OnEnable() and so a full redraw.
    auto& panel = window.AddComponent<FriendsPanel>();

    panel.statusText = Ref<Text>(
        &ui::label(card, "Status", "", kCentre, {0, kStatusRow}, {700, 34}, 22, ui::colors::dim));
    // Signed out: name and password, then sign in, make the account, or play as a guest.
    GameObject& form = ui::element(card, "SignInForm", kCentre, {0, 0}, {720, 400}).gameObject();
    panel.signInForm = Ref<GameObject>(&form);
    panel.nameField = Ref<TextField>(
        &field(form, "NameField", "NameHint", {0, kFormTop - 10}, {440, 52}, kNameLength));
    panel.passwordField =
        Ref<TextField>(&field(form, "PasswordField", "PasswordHint", {0, kFormTop - 72}, {440, 52},
                              online::OnlineClient::kMaxPassword, true));
    Ref<TextField> password = panel.passwordField;
    // Submitting the name moves on to the password, and submitting the password signs in. Creating
    // an account needs its own button.
    panel.nameField->onSubmit = [password] {
        if (password) password->focus();
    };
    panel.passwordField->onSubmit = onPanel(panel, [](FriendsPanel& p) { p.signIn(); });
    ui::button(form, "SignInButton", "SignIn", kCentre, {-232, kFormTop - 150}, {220, 52},
               ui::colors::play, onPanel(panel, [](FriendsPanel& p) { p.signIn(); }), 22);
    ui::button(form, "CreateAccountButton", "CreateAccount", kCentre, {0, kFormTop - 150},
               {220, 52}, ui::colors::blue,
               onPanel(panel, [](FriendsPanel& p) { p.createAccount(); }), 22);
    panel.guestButton = Ref<GameObject>(&ui::button(
        form, "GuestButton", "PlayAsGuest", kCentre, {232, kFormTop - 150}, {220, 52},
        ui::colors::grey, onPanel(panel, [](FriendsPanel& p) { p.playAsGuest(); }), 22));

    // Signed in: a friend to ask by name, and signing out.
    GameObject& bar =
        ui::element(card, "SignedInBar", kCentre, {0, kTopRow}, {720, 52}).gameObject();
    panel.signedInBar = Ref<GameObject>(&bar);
    panel.friendField = Ref<TextField>(
        &field(bar, "FriendField", "FriendNameHint", {-165, 0}, {330, 52}, kNameLength));
    panel.friendField->onSubmit = onPanel(panel, [](FriendsPanel& p) { p.addFriend(); });
    ui::button(bar, "AddFriendButton", "AddFriend", kCentre, {90, 0}, {160, 52}, ui::colors::play,
               onPanel(panel, [](FriendsPanel& p) { p.addFriend(); }), 20);
    panel.signOutButton = Ref<GameObject>(
        &ui::button(bar, "SignOutButton", "SignOut", kCentre, {265, 0}, {170, 52}, ui::colors::grey,
                    onPanel(panel, [](FriendsPanel& p) { p.signOut(); }), 20));
    // Signed in: the coins, the stake and "play someone", and the referee's word below.
    GameObject& stakes =
        ui::element(card, "StakeBar", kCentre, {0, kStakeRow}, {720, 52}).gameObject();
    panel.stakeBar = Ref<GameObject>(&stakes);
    Text& balance =
        ui::label(stakes, "Balance", "", kCentre, {-280, 0}, {160, 40}, 22, ui::colors::gold, true);
    balance.alignment = Text::Align::Left;
    panel.balanceText = Ref<Text>(&balance);
    ui::localized(stakes, "StakeChoice", "StakeChoice", kCentre, {-160, 0}, {70, 40}, 20,
                  ui::colors::dim);
    // Buttons are added in the order of kStakes, since showStakes() pairs them with the amounts by
    // index. The index is captured by value, so each handler keeps its own.
    for (int i = 0; i < int(protocol::kStakes.size()); ++i) {
        const std::string amount = std::to_string(protocol::kStakes[i]);
        GameObject& b = ui::button(stakes, "Stake" + amount, "", kCentre,
                                   {kFirstStakeButton + i * kStakeButtonStep, 0},
                                   {kStakeButtonWidth, 48}, ui::colors::grey,
                                   onPanel(panel, [i](FriendsPanel& p) { p.chooseStake(i); }));
        // The amount is plain text with no entry in the localization table, so the button gets an
        // empty key and the caption is added to its face by hand.
        if (GameObject* face = b.transform().find("Face"))
            ui::label(*face, "Caption", amount, kCentre, {0, 0}, {kStakeButtonWidth - 12, 48}, 22,
                      ui::colors::text, true);
        panel.stakeButtons.push_back(Ref<GameObject>(&b));
    }
    panel.playSomeoneButton = Ref<GameObject>(&ui::button(
        stakes, "PlaySomeoneButton", "PlaySomeone", kCentre, {275, 0}, {170, 52}, ui::colors::play,
        onPanel(panel, [](FriendsPanel& p) { p.playSomeone(); }), 20));
    panel.cancelSeekButton = Ref<GameObject>(
        &ui::button(stakes, "CancelSeekButton", "Cancel", kCentre, {275, 0}, {170, 52},
                    ui::colors::red, onPanel(panel, [](FriendsPanel& p) { p.cancelSeek(); }), 20));
    // The line is a child of the stake bar, so its offset is relative to the bar: 92 - 138 = -46.
    // It is also hidden together with the bar.
    panel.stakeLine =
        Ref<Text>(&ui::label(stakes, "StakeLine", "", kCentre, {0, kStakeLineRow - kStakeRow},
                             {700, 30}, 20, ui::colors::gold));

    // Shares the place of the first friend row, which is free whenever this text shows, as the
    // friend list is then empty.
    panel.emptyText =
        Ref<GameObject>(&ui::localized(card, "NoFriends", "NoFriendsYet", kCentre, {0, kFriendTop},
                                       {660, 40}, 22, ui::colors::dim)
                             .gameObject());

    for (int i = 0; i < FriendsPanel::kFriendRows; ++i) {
        const std::string n = std::to_string(i);
        GameObject& row =
            ui::element(card, "Friend" + n, kCentre, {0, kFriendTop - i * kRowStep}, {720, 50})
                .gameObject();
        FriendsPanel::FriendRow r;
        r.row = Ref<GameObject>(&row);
        r.name = Ref<Text>(
            &ui::label(row, "Name", "", kCentre, {-250, 0}, {220, 40}, 24, ui::colors::text, true));
        r.presence = Ref<Text>(
            &ui::label(row, "Presence", "", kCentre, {-30, 0}, {200, 40}, 20, ui::colors::dim));
        ui::button(row, "InviteButton", "Invite", kCentre, {150, 0}, {130, 44}, ui::colors::play,
                   onPanel(panel, [i](FriendsPanel& p) { p.invite(i); }), 20);
        ui::button(row, "RemoveButton", "Remove", kCentre, {290, 0}, {130, 44}, ui::colors::red,
                   onPanel(panel, [i](FriendsPanel& p) { p.remove(i); }), 20);
        // The position in friendRows must equal the i captured by the row's buttons, or a click
        // would act on another friend.
        panel.friendRows.push_back(r);
    }
    for (int i = 0; i < FriendsPanel::kNoticeRows; ++i) {
        const std::string n = std::to_string(i);
        GameObject& row =
            ui::element(card, "Notice" + n, kCentre, {0, kNoticeTop - i * kRowStep}, {720, 50})
                .gameObject();
        FriendsPanel::NoticeRow r;
        r.row = Ref<GameObject>(&row);
        r.text = Ref<Text>(
            &ui::label(row, "Text", "", kCentre, {-130, 0}, {440, 40}, 22, ui::colors::gold));
        ui::button(row, "AcceptButton", "Accept", kCentre, {170, 0}, {130, 44}, ui::colors::play,
                   onPanel(panel, [i](FriendsPanel& p) { p.acceptNotice(i); }), 20);
        ui::button(row, "DeclineButton", "Decline", kCentre, {300, 0}, {120, 44}, ui::colors::grey,
                   onPanel(panel, [i](FriendsPanel& p) { p.declineNotice(i); }), 20);
        panel.noticeRows.push_back(r);
    }

    Ref<GameObject> self(&window);
    // Closing just deactivates the window: the chosen stake stays, and a running search is not
    // cancelled.
    ui::button(
        card, "CloseButton", "Close", kCentre, {0, kCloseRow}, {200, 56}, ui::colors::grey,
        [self] {
            if (self) self->SetActive(false);
        },
        24);
    menu.windows.push_back(self);
    return window;
}

}  // namespace menuParts
