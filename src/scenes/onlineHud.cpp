#include "scenes/onlineHud.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "scenes/art/hud.h"
#include "scenes/art/icons.h"
#include "scenes/art/online.h"
#include "scenes/hudWidgets.h"
#include "scenes/menuWidgets.h"
#include "screen/ChatPhrases.h"
#include "screen/ChatPicker.h"
#include "screen/OnlinePanels.h"
#include "screen/WinnerScreen.h"

using namespace engine;
using hud::button;
using hud::label;
using hud::panel;
using hud::picture;
namespace colors = menuWidgets::colors;

namespace {

using hud::kBlue, hud::kBubble, hud::kCard, hud::kGreen, hud::kGrey;
// The match bar's colour; the panels cover the bar's ends, so theirs is opaque.
const Color kPanel = Color::rgb255(14, 22, 30);
const Color kBubbleText = Color::rgb255(28, 32, 40);

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.f};
constexpr Vec2 kBottomLeft{0.f, 0.f};

/// Over the match bar (at the top, 84 high, 640 wide), above its canvas: each panel covers
/// one end of the bar and its player card, leaving the lives in the middle to show.
constexpr int kSortingOrder = 11;
constexpr float kBarMiddle = -50;
constexpr Vec2 kPanelSize{330, 84};
constexpr float kPanelX = 245;   // from the screen's middle
constexpr float kAvatarX = 121;  // from the panel's middle, toward the screen's edge
constexpr float kAvatarSize = 56;
/// The stake, over the bar's prize line, under the lives.
constexpr Vec2 kStakeAt{0, -80};
/// A chat bubble hangs under its panel, clear of the message bubble in the middle.
constexpr Vec2 kBubbleSize{240, 52};
constexpr float kBubbleX = 435;
constexpr float kBubbleY = -130;
/// The chat button's middle, from the bottom left corner, where the hint button is at the
/// right. Its picker opens over the middle of the table's foot: beside the button it would
/// cover the power bar on the widest screens, where the bar stands away from the edge.
constexpr Vec2 kChatButtonAt{74, 50};
constexpr Vec2 kBottom{0.5f, 0.f};
constexpr Vec2 kPickerAt{0, 142};
constexpr Vec2 kPhraseSize{190, 48};

/// A picture of `draw`, `width` x `height`, painted the first time an online match shows
/// it and kept for the run: the offline game never pays for it.
std::shared_ptr<Texture> whenShown(std::shared_ptr<Texture> (*draw)(), int width, int height) {
    static std::map<std::shared_ptr<Texture> (*)(), std::shared_ptr<Texture>> kept;
    auto& picture = kept[draw];
    if (!picture)
        picture = Texture::later("online", width, height,
                                 [draw](Texture& t) { t.pixels = std::move(draw()->pixels); });
    return picture;
}
std::shared_ptr<Texture> icon(std::shared_ptr<Texture> (*draw)()) {
    return whenShown(draw, 128, 128);
}

/// One side's panel; `dir` is -1 for the left one, +1 for the right.
OnlinePanels::SidePanel sidePanel(GameObject& players, int side) {
    const float dir = side == OnlinePanels::kMe ? -1.f : 1.f;
    const std::string n = std::to_string(side);
    const Text::Align inward = dir < 0 ? Text::Align::Left : Text::Align::Right;
    OnlinePanels::SidePanel s;
    GameObject& p = panel(players, "PlayerPanel" + n, kTop, {dir * kPanelX, kBarMiddle}, kPanelSize,
                          kPanel, kPanelSize.y / 2)
                        .gameObject();
    const float avatarX = dir * kAvatarX;
    GameObject& mark = hud::element(p, "TurnMark", kCentre, {avatarX, 0}, {0, 0}).gameObject();
    picture(mark, "Glow", icon(art::glow), kCentre, {0, 0}, {112, 112},
            Color(colors::gold.r, colors::gold.g, colors::gold.b, 0.9f));
    picture(mark, "Ring", whenShown(art::clockRing, 256, 256), kCentre, {0, 0}, {70, 70},
            colors::gold);
    s.turnMark = Ref<GameObject>(&mark);
    Image& avatar =
        picture(p, "Avatar", nullptr, kCentre, {avatarX, 0}, {kAvatarSize, kAvatarSize});
    s.avatar = Ref<Image>(&avatar);
    s.initial = Ref<Text>(&label(avatar.gameObject(), "Initial", "", kCentre, {0, 1},
                                 {kAvatarSize, kAvatarSize}, 28, colors::text, true));

    Text& name = label(p, "Name", "", kCentre, {-dir * 32, 14}, {220, 32}, 24, colors::text, true);
    name.alignment = inward;
    s.name = Ref<Text>(&name);
    picture(p, "Coin", icon(art::coinIcon), kCentre, {dir * 73, -16}, {24, 24});
    Text& balance =
        label(p, "Balance", "", kCentre, {-dir * 19, -16}, {150, 26}, 20, colors::gold, true);
    balance.alignment = inward;
    s.balance = Ref<Text>(&balance);

    Image& bubble = panel(players, "ChatBubble" + n, kTop, {dir * kBubbleX, kBubbleY}, kBubbleSize,
                          kBubble, 20);
    // The tail points up at the avatar.
    const float avatarFromBubble = dir * (kPanelX + kAvatarX - kBubbleX);
    picture(bubble.gameObject(), "Tail", whenShown(art::speechTail, 64, 32), kTop,
            {avatarFromBubble, 8}, {28, 16}, kBubble);
    s.bubbleText = Ref<Text>(&label(bubble.gameObject(), "Text", "", kCentre, {0, 1},
                                    {kBubbleSize.x - 16, 44}, 22, kBubbleText, true));
    bubble.gameObject().AddComponent<Animator>().addState(
        "ChatBubbleIn", hud::fade({"", "Tail", "Text"}, 0.f, 1.f, 0.15f));
    bubble.gameObject().SetActive(false);
    s.bubble = Ref<GameObject>(&bubble.gameObject());
    return s;
}

/// The phrase picker: a card of phrase buttons. It takes the presses
/// that land on it, so a tap between two phrases never reaches the table.
void chatPicker(GameObject& root, ChatPicker& chat) {
    Ref<ChatPicker> target(&chat);
    const float rows = ChatPhrases::kCount / 2;
    const Vec2 cardSize{2 * kPhraseSize.x + 36, rows * (kPhraseSize.y + 8) + 28};
    GameObject& card =
        panel(root, "ChatPicker", kBottom, kPickerAt, cardSize, kCard, 22).gameObject();
    card.GetComponent<Image>()->raycastTarget = true;
    for (int id = 0; id < ChatPhrases::kCount; ++id) {
        const float x = (id % 2 == 0 ? -1.f : 1.f) * (kPhraseSize.x / 2 + 6);
        const float y = ((rows - 1) / 2 - float(id / 2)) * (kPhraseSize.y + 8);
        GameObject& b = button(card, "Phrase" + std::to_string(id), ChatPhrases::key(id), {x, y},
                               kPhraseSize, kBlue, [target, id] {
                                   if (ChatPicker* c = target.get()) c->send(id);
                               });
        if (GameObject* caption = b.transform().find("Caption"))
            caption->GetComponent<Text>()->fontSize = 22;
        chat.phraseButtons.emplace_back(b.GetComponent<Button>());
    }
    card.SetActive(false);
    chat.picker = Ref<GameObject>(&card);
}

/// A column of the winner screen's table of shots and pots.
void resultColumn(GameObject& card, WinnerScreen& screen, int side, float x) {
    const int i = side - 1;
    const std::string n = std::to_string(side);
    screen.names[i] = Ref<Text>(
        &label(card, "Name" + n, "", kCentre, {x, 22}, {170, 32}, 22, colors::text, true));
    screen.shots[i] = Ref<Text>(
        &label(card, "Shots" + n, "", kCentre, {x, -14}, {170, 34}, 26, colors::text, true));
    screen.pots[i] = Ref<Text>(
        &label(card, "Pots" + n, "", kCentre, {x, -48}, {170, 34}, 26, colors::text, true));
}

void winnerScreen(GameObject& root, WinnerScreen& screen) {
    Ref<WinnerScreen> target(&screen);
    auto call = [target](void (WinnerScreen::*method)()) {
        return [target, method] {
            if (WinnerScreen* s = target.get()) (s->*method)();
        };
    };
    GameObject& window = hud::element(root, "WinnerScreen", kCentre, {0, 0}, {0, 0}).gameObject();
    window.GetComponent<RectTransform>()->stretch();
    window.AddComponent<Image>().color = Color(0, 0, 0, 0.55f);
    // A little low, so that its icon stays under the match bar's stake.
    GameObject& card = panel(window, "Card", kCentre, {0, -14}, {560, 470}, kCard, 28).gameObject();
    picture(card, "Icon", icon(art::starIcon), kTop, {0, -4}, {96, 96});
    screen.title =
        Ref<Text>(&label(card, "Title", "", kTop, {0, -82}, {520, 50}, 38, colors::gold, true));
    screen.outcome =
        Ref<Text>(&label(card, "Outcome", "", kTop, {0, -124}, {480, 30}, 22, colors::dim));
    picture(card, "Coin", icon(art::coinIcon), kCentre, {-128, 66}, {40, 40});
    Text& payout = label(card, "Payout", "", kCentre, {20, 66}, {240, 44}, 30, colors::gold, true);
    payout.alignment = Text::Align::Left;
    screen.payout = Ref<Text>(&payout);

    for (auto [name, key, y] : {std::tuple{"ShotsTitle", "OnlineShots", -14.f},
                                std::tuple{"PotsTitle", "OnlinePots", -48.f}})
        label(card, name, "", kCentre, {-170, y}, {160, 34}, 22, colors::dim, false, key)
            .alignment = Text::Align::Left;
    resultColumn(card, screen, OnlinePanels::kMe, 20);
    resultColumn(card, screen, OnlinePanels::kOpponent, 190);

    GameObject& offer =
        hud::element(card, "RematchOffer", kCentre, {0, -100}, {520, 48}).gameObject();
    Text& offerText =
        label(offer, "Text", "", kCentre, {-75, 0}, {360, 40}, 20, colors::gold, true);
    screen.offerText = Ref<Text>(&offerText);
    screen.acceptButton =
        Ref<GameObject>(&button(offer, "AcceptButton", "Accept", {185, 0}, {140, 44}, kGreen,
                                call(&WinnerScreen::acceptRematch)));
    offer.SetActive(false);
    screen.offer = Ref<GameObject>(&offer);

    screen.rematchButton =
        Ref<GameObject>(&button(card, "RematchButton", "OnlineRematch", {-115, -170}, {210, 62},
                                kGreen, call(&WinnerScreen::rematch)));
    button(card, "LeaveButton", "OnlineLeave", {115, -170}, {210, 62}, kGrey,
           call(&WinnerScreen::leave));
    window.SetActive(false);
    screen.window = Ref<GameObject>(&window);
}

}  // namespace

GameObject& buildOnlineHud() {
    GameObject& root = GameObject::Create("OnlineHud");
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    root.AddComponent<RectTransform>().stretch();
    auto& panels = root.AddComponent<OnlinePanels>();
    auto& chat = root.AddComponent<ChatPicker>();
    auto& winner = root.AddComponent<WinnerScreen>();
    chat.panels = Ref<OnlinePanels>(&panels);

    GameObject& players = hud::element(root, "OnlinePlayers", kCentre, {0, 0}, {0, 0}).gameObject();
    players.GetComponent<RectTransform>()->stretch();
    for (int side : {OnlinePanels::kMe, OnlinePanels::kOpponent})
        panels.sides[side - 1] = sidePanel(players, side);
    Image& stake = panel(players, "Stake", kTop, kStakeAt, {170, 26}, kPanel, 13);
    picture(stake.gameObject(), "Coin", icon(art::coinIcon), kCentre, {-66, 0}, {22, 22});
    panels.stake = Ref<Text>(&label(stake.gameObject(), "Amount", "", kCentre, {12, 0}, {130, 26},
                                    17, colors::gold, true));
    panels.players = Ref<GameObject>(&players);

    GameObject& corner =
        hud::element(root, "ChatCorner", kBottomLeft, kChatButtonAt, {0, 0}).gameObject();
    Ref<ChatPicker> target(&chat);
    GameObject& chatButton =
        button(corner, "ChatButton", "OnlineChat", {0, 0}, {132, 56}, kBlue, [target] {
            if (ChatPicker* c = target.get()) c->toggle();
        });
    panels.chatButton = Ref<GameObject>(&chatButton);
    chatPicker(root, chat);
    winnerScreen(root, winner);

    OnlinePanels::instance = Ref<OnlinePanels>(&panels);
    ChatPicker::instance = Ref<ChatPicker>(&chat);
    WinnerScreen::instance = Ref<WinnerScreen>(&winner);
    root.SetActive(false);
    return chatButton;
}
