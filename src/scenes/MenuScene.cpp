/*
 * Assembles the menu scene in code and wires its controls to the scripts behind them.
 * InitMenuScript is the hub: the builders give it references to panels, the coin text and the
 * drawer's animator, and many buttons call back into it through onMenu. The order of the builders
 * matters twice: within a canvas it decides what draws on top, and a button that opens a window
 * needs that window to exist first. Three canvases are stacked, with the menu's panels at 1, the
 * popups at 3 and the black fade at 10.
 */
#include "scenes/MenuScene.h"

#include "bridge/ADManager.h"
#include "engine/anim/Animator.h"
#include "engine/render/Renderers.h"
#include "engine/scene/SceneManager.h"
#include "frontend/MoreCoin.h"
#include "frontend/QuitGame.h"
#include "frontend/StartScriptController.h"
#include "frontend/loadingMainMenu.h"
#include "localization/Languages.h"
#include "scenes/FriendsPanel.h"
#include "scenes/art/icons.h"
#include "scenes/menuParts.h"
#include "scenes/menuPictures.h"
#include "scenes/menuWidgets.h"

using namespace engine;
namespace ui = menuWidgets;
using menuParts::onMenu;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
// Anchors are fractions of the parent with y running upward, so offsets from the top corners need
// a negative y to move into the screen.
constexpr Vec2 kTopLeft{0.f, 1.f};
constexpr Vec2 kTopRight{1.f, 1.f};
constexpr Vec2 kHallSize{1600, 720};

/// Coins for one watched video.
constexpr int kVideoReward = 50;

// Makes a clip with a single track that takes one object's alpha from one value to another over
// the whole length. The path names a child of the animator's object, and an empty path means that
// object itself, as the fade cover uses it.
AnimationClip alphaClip(const std::string& path, float from, float to, float length) {
    AnimationClip clip;
    clip.length = length;
    AnimationTrack track;
    track.path = path;
    track.property = AnimationTrack::Property::Alpha;
    // Track keys carry a Color whatever the property, and an alpha travels in its first component.
    // A fade from 0 to 1 over 0.6 seconds thus has the keys {0, (0, 0, 0)} and {0.6, (1, 0, 0)}.
    track.keys = {{0, Color(from, 0, 0)}, {length, Color(to, 0, 0)}};
    clip.tracks.push_back(track);
    return clip;
}

/// What shows while a chosen level loads: the hall, the title and a running bar. It lies
/// under every other panel, so it shows once the level map has gone.
GameObject& buildLoadingPanel(GameObject& canvas) {
    GameObject& panel = ui::fullScreen(canvas, "LoadingPanel");
    ui::backdrop(panel, "Hall", menuPictures::hall(), kHallSize);
    ui::shadowed(panel, "Title", "GameTitle", kCentre, {0, 60}, {900, 150}, 110, ui::colors::gold);
    ui::loadingBar(panel, {0, -80}, 1.5f, true);
    ui::localized(panel, "LoadingText", "Loading", kCentre, {0, -125}, {400, 36}, 26,
                  ui::colors::dim);
    // Built hidden; the menu script gets a reference to the panel in buildMenuScene().
    panel.SetActive(false);
    return panel;
}

/// The drawer of the more-games control: rating, ranking and the store's other games.
Animator& buildMoreGamesDrawer(GameObject& panel, ADManager& ads, Vec2 above) {
    // The outer object has no size of its own. It stays active to carry the animator, while the
    // card inside it is what gets shown, hidden and faded.
    GameObject& drawer = ui::element(panel, "MoreGamesDrawer", kCentre, above, {0, 0}).gameObject();
    auto& card = ui::box(drawer, "Drawer", kCentre, {0, 0}, {250, 200}, ui::colors::card, 18.f);
    card.raycastTarget = true;
    Ref<ADManager> target(&ads);
    // Turns an ADManager method into a click handler. The handler looks the manager up through its
    // Ref at each click and does nothing if that yields null.
    const auto call = [target](void (ADManager::*op)()) {
        return [target, op] {
            if (ADManager* a = target.get()) (a->*op)();
        };
    };
    GameObject& content = card.gameObject();
    ui::button(content, "RateButton", "RateGame", kCentre, {0, 62}, {220, 50}, ui::colors::purple,
               call(&ADManager::ReteGame), 22);
    ui::button(content, "RankButton", "Ranking", kCentre, {0, 2}, {220, 50}, ui::colors::purple,
               call(&ADManager::GameRank), 22);
    ui::button(content, "StoreButton", "MoreGamesStore", kCentre, {0, -58}, {220, 50},
               ui::colors::purple, call(&ADManager::MoreGame), 22);
    // The drawer starts closed; the open clip switches the card on.
    card.gameObject().SetActive(false);

    auto& animator = drawer.AddComponent<Animator>();
    // The fade ends at the card colour's own alpha rather than at 1, so an open drawer looks just
    // as the card was designed.
    AnimationClip open = alphaClip("Drawer", 0.f, card.color.a, 0.2f);
    // The card has to be active from the first moment, or the fade would run on a hidden object.
    open.tracks.push_back({"Drawer", AnimationTrack::Property::Active, {{0, Color(1, 0, 0)}}});
    AnimationClip close = alphaClip("Drawer", card.color.a, 0.f, 0.2f);
    // Here the order is reversed: the card stays active while it fades and is switched off at 0.2
    // seconds, when its alpha has reached 0. Keep that key equal to the clip's length, or the card
    // vanishes early.
    close.tracks.push_back({"Drawer",
                            AnimationTrack::Property::Active,
                            {{0, Color(1, 0, 0)}, {0.2f, Color(0, 0, 0)}}});
    animator.addState("moreGame Anim", open);
    animator.addState("more game off", close);
    return animator;
}

// Needs the finished shop panel and the ad manager, because its buttons and drawer hold references
// to them. It fills in the menu's MoreGames animator itself, while the returned panel is assigned
// by the caller.
GameObject& buildMainPanel(GameObject& canvas, InitMenuScript& menu, GameObject& shop,
                           ADManager& ads) {
    GameObject& panel = ui::fullScreen(canvas, "MenuPanel");
    ui::backdrop(panel, "Hall", menuPictures::hall(), kHallSize);
    ui::picture(panel, "TitleGlow", menuPictures::glow(), kCentre, {0, 150}, {900, 380},
                Color(1.f, 0.8f, 0.45f, 0.25f));
    ui::ball(panel, "CueBall", 0, kCentre, {-300, 178}, 64);
    ui::ball(panel, "EightBall", 8, kCentre, {300, 178}, 64);
    ui::shadowed(panel, "Title", "GameTitle", kCentre, {0, 170}, {520, 140}, 112, ui::colors::gold);
    ui::localized(panel, "Subtitle", "GameSubtitle", kCentre, {0, 92}, {700, 40}, 26,
                  ui::colors::text, true);

    ui::button(panel, "PlayButton", "Play", kCentre, {0, -10}, {340, 96}, ui::colors::play,
               onMenu(menu, [](InitMenuScript& m) { m.OnPlayButton(); }), 46);

    Ref<GameObject> shopPanel(&shop);
    // Three buttons 260 wide stand 290 apart, at -290, 0 and 290, which leaves gaps of 30. A
    // change of width needs new offsets too.
    ui::button(panel, "CueShopButton", "CueShop", kCentre, {-290, -140}, {260, 72},
               ui::colors::blue, onMenu(menu, [shopPanel](InitMenuScript& m) {
                   // The menu script is told first, and then the shop panel is switched on here.
                   m.OnCueSelectionButton();
                   if (shopPanel) shopPanel->SetActive(true);
               }));
    ui::button(panel, "MoreCoinsButton", "MoreCoins", kCentre, {0, -140}, {260, 72},
               ui::colors::orange, onMenu(menu, [](InitMenuScript& m) { m.ShowMoreCoin(); }));
    ui::button(panel, "MoreGamesButton", "MoreGames", kCentre, {290, -140}, {260, 72},
               ui::colors::purple, onMenu(menu, [](InitMenuScript& m) { m.OnMoreGameOn(); }));
    ui::button(panel, "QuitButton", "Quit", kCentre, {145, -245}, {260, 58}, ui::colors::red,
               onMenu(menu, [](InitMenuScript& m) { m.OnQuit(); }), 24);
    // The offset places the drawer up and to the right of the More games button, which sits at
    // {290, -140}.
    menu.MoreGames = Ref<Animator>(&buildMoreGamesDrawer(panel, ads, {425, 30}));
    return panel;
}

/// Who is playing: a guest until an account has signed in.
void buildPlayerBadge(GameObject& bar, GameObject& menuPanel) {
    auto& start = bar.AddComponent<StartScriptController>();
    // Both badges are made at the same place and hidden, so no more than one of them should be
    // shown at a time.
    const auto badge = [&](const std::string& name, const std::string& key) -> GameObject& {
        Image& back =
            ui::box(bar, name, kTopLeft, {140, -42}, {230, 54}, Color(0, 0, 0, 0.5f), 27.f);
        ui::ball(back.gameObject(), "Avatar", 0, {0.f, 0.5f}, {28, 0}, 42);
        ui::localized(back.gameObject(), "Name", key, kCentre, {24, 0}, {160, 40}, 24,
                      ui::colors::text, true);
        back.gameObject().SetActive(false);
        return back.gameObject();
    };
    // The controller's field names say canvas, but what they receive here are the guest badge, the
    // signed-in badge and the main panel, in that order.
    start.LoginCanvas = Ref<GameObject>(&badge("GuestBadge", "Guest"));
    start.splashCanvas = Ref<GameObject>(&badge("PlayerBadge", "SignedIn"));
    start.menuCanvas = Ref<GameObject>(&menuPanel);
}

/// The coin balance and the way to more coins and to the settings, over every panel.
MoreCoin& buildTopBar(GameObject& canvas, InitMenuScript& menu, GameObject& menuPanel,
                      GameObject& settings) {
    GameObject& bar = ui::fullScreen(canvas, "TopBar");
    buildPlayerBadge(bar, menuPanel);

    Image& pill =
        ui::box(bar, "Coins", kTopRight, {-330, -42}, {230, 54}, Color(0, 0, 0, 0.5f), 27.f);
    ui::picture(pill.gameObject(), "CoinIcon", art::coinIcon(), {0.f, 0.5f}, {30, 0}, {48, 48});
    // "0" is just the text the label is made with; the menu script receives the label itself.
    menu.CoinsText = Ref<Text>(&ui::label(pill.gameObject(), "CoinsText", "0", kCentre, {-4, 0},
                                          {110, 40}, 28, ui::colors::gold, true));
    // The caption is empty because the plus sign is a separate label, attached to the button's
    // clickable part below.
    GameObject& add =
        ui::button(pill.gameObject(), "AddCoins", "", {1.f, 0.5f}, {-28, 3}, {42, 42},
                   ui::colors::play, onMenu(menu, [](InitMenuScript& m) { m.ShowMoreCoin(); }));
    ui::label(ui::clickable(add)->gameObject(), "Plus", "+", kCentre, {0, 2}, {42, 42}, 34,
              ui::colors::text, true);
    auto& coins = pill.gameObject().AddComponent<MoreCoin>();
    coins.GetReward = {kVideoReward};

    Ref<GameObject> window(&settings);
    ui::button(
        bar, "SettingsButton", "Settings", kTopRight, {-115, -40}, {170, 52}, ui::colors::grey,
        [window] {
            if (window) window->SetActive(true);
        },
        20);
    return coins;
}

/// The black cover that fades the menu in, and out again into the chosen level; its clip
/// calls "LoadingGamePlay" when the screen is black.
void buildFade() {
    GameObject& canvas = ui::canvas("FadeCanvas", 10);
    Image& cover = ui::box(canvas, "Fade", kCentre, {0, 0}, {0, 0}, Color::black());
    // The box is made with size zero, and stretching it is what lets it cover the screen.
    cover.gameObject().GetComponent<RectTransform>()->stretch();
    auto& animator = cover.gameObject().AddComponent<Animator>();
    // The state names describe the black cover, not the menu: "FadeOut" clears the cover and
    // reveals the menu, "FadeIn" brings the black back.
    animator.addState("FadeOut", alphaClip("", 1.f, 0.f, 0.5f));
    AnimationClip fadeIn = alphaClip("", 0.f, 1.f, 0.6f);
    // The event time equals the clip's length. If they drift apart, the call comes too soon: at
    // 0.3 seconds the cover would be only half opaque.
    fadeIn.events.push_back({0.6f, "LoadingGamePlay"});
    animator.addState("FadeIn", fadeIn);
    animator.addTrigger("fadein", "FadeIn");
    // The clearing fade is the default state, so it needs no trigger when the scene opens.
    animator.setDefaultState("FadeOut");
    cover.gameObject().AddComponent<loadingMainMenu>().Fade_anim = Ref<Animator>(&animator);
}

void buildMenuScene() {
    GameObject& cam = GameObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0, 0, -10};
    cam.AddComponent<Camera>().backgroundColor = Color::black();

    GameObject::Create("Languages").AddComponent<Languages>();
    GameObject::Create("QuitGame").AddComponent<QuitGame>();
    auto& ads = GameObject::Create("ADManager").AddComponent<ADManager>();
    ads.isStartBanner = true;

    auto& menu = GameObject::Create("InitMenu").AddComponent<InitMenuScript>();
    // The lives are indexed by level number, as chooseLevel() reads them, and levels start at 1.
    menu.Remaining_Lifes = InitMenuScript::levelLives;

    // Later panels draw over earlier ones: the loading panel lies under everything.
    GameObject& canvas = ui::canvas("MenuCanvas", 1);
    menu.LoadingPanel = Ref<GameObject>(&buildLoadingPanel(canvas));
    menuParts::buildLevelMap(canvas, menu);
    GameObject& shop = menuParts::buildShop(canvas, menu);
    GameObject& mainPanel = buildMainPanel(canvas, menu, shop, ads);
    menu.MenuPanel = Ref<GameObject>(&mainPanel);

    GameObject& popups = ui::canvas("PopupCanvas", 3);
    // The settings window is an argument, so it is built before the top bar whose button opens it.
    // It goes on the popup canvas, while the bar joins the menu canvas last and so lies over the
    // panels there.
    MoreCoin& coins = buildTopBar(canvas, menu, mainPanel, menuParts::buildSettings(popups, menu));
    menuParts::buildCoinWindows(popups, menu, coins);
    Ref<GameObject> friends(&menuParts::buildFriends(popups, menu));
    // Added here and not in buildMainPanel() because the friends window does not exist until now.
    // At -145 it pairs with the Quit button at 145, with a gap of 30 between them.
    ui::button(
        mainPanel, "FriendsButton", "Friends", kCentre, {-145, -245}, {260, 58}, ui::colors::blue,
        [friends] {
            if (friends) friends->SetActive(true);
        },
        24);
    buildFade();
}

}  // namespace

void registerMenuScene() { SceneManager::registerScene("Menu", buildMenuScene); }
