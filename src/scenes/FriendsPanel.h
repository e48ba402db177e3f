#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UI.h"
#include "online/RefereeProtocol.h"

class InitMenuScript;

/// The menu's friends window: the sign-in line, the friends with their presence (invite,
/// remove, add by name), and the requests and invitations waiting for an answer. It shows the
/// online session's models and redraws only when they change; with nobody signed in it offers
/// signing in, making an account (name and password) or the guest account, and the offline
/// game is never held up by it. The password typed is handed to the client and forgotten.
///
/// Signed in, it shows the player's online coins (asked of the referee whenever the window
/// opens or the player signs in) and the choice of stake, the lowest at first: "play someone"
/// seeks an opponent for it, and an invitation asks the friend to play for it, both on the
/// highest level open here. While the referee looks for an opponent the button cancels that
/// instead; why the referee turned a match down shows on the line below.
class FriendsPanel : public engine::Behaviour {
public:
    static constexpr int kFriendRows = 4;
    static constexpr int kNoticeRows = 2;

    struct FriendRow {
        engine::Ref<engine::GameObject> row;
        engine::Ref<engine::Text> name, presence;
    };
    struct NoticeRow {
        engine::Ref<engine::GameObject> row;
        engine::Ref<engine::Text> text;
    };
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::GameObject> signInForm, signedInBar;
    engine::Ref<engine::GameObject> guestButton, signOutButton;
    engine::Ref<engine::TextField> nameField, passwordField, friendField;
    std::vector<FriendRow> friendRows;
    std::vector<NoticeRow> noticeRows;
    engine::Ref<engine::GameObject> emptyText;
    engine::Ref<engine::GameObject> stakeBar;
    /// One per referee_protocol::kStakes, in its order.
    std::vector<engine::Ref<engine::GameObject>> stakeButtons;
    engine::Ref<engine::GameObject> playSomeoneButton, cancelSeekButton;
    engine::Ref<engine::Text> balanceText, stakeLine;

    void OnEnable() override;
    void Update() override;

    void signIn();
    void createAccount();
    void playAsGuest();
    void addFriend();
    void signOut();
    void invite(int row);
    void remove(int row);
    void acceptNotice(int row);
    void declineNotice(int row);
    void chooseStake(int index);
    void playSomeone();
    void cancelSeek();
    int chosenStake() const { return stake_; }

private:
    /// What a notice row stands for: a friend request (an address) or an invitation (an id).
    struct Notice {
        bool invitation = false;
        std::string key;
    };
    std::vector<std::string> shownFriends_;
    std::vector<Notice> shownNotices_;
    int seenFriends_ = -1, seenInvitations_ = -1, seenStatus_ = -1;
    int seenMatchmaking_ = -1, seenWallet_ = -1;
    int stake_ = online::referee_protocol::kStakes.front();

    void refresh();
    void showStakes(bool signedIn);
};

namespace menuParts {
/// The friends window, returned hidden; it joins `menu.windows`.
engine::GameObject& buildFriends(engine::GameObject& canvas, InitMenuScript& menu);
}  // namespace menuParts
