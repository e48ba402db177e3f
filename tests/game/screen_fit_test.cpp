/*
 * Opens one view of the game at one screen size and in one language, then measures what is showing
 * as rectangles in screen pixels. A view runs either on a rules match or on a bare harness, and
 * its opener brings the scene to the state under test. Labels and buttons are collected from the
 * interface's draw order, while the table and the shot controls are sprites projected through the
 * main camera. The language travels in a global and in the localisation's static state, so it has
 * to be chosen before the scene loads. Separate tests check where the power hint stands and play a
 * first game by pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/GameSdkTestUI.h"
#include "bridge/SimulatedVideo.h"
#include "controls/ShotPowerScript.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Renderers.h"
#include "engine/render/sdl/SdlFrontend.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiInput.h"
#include "game/frontend_support.h"
#include "game/rules_match.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "match/CueController.h"
#include "match/GlobalGameHandler.h"
#include "online/OnlineSession.h"
#include "online/RefereeProtocol.h"
#include "scenes/TableObjects.h"
#include "scenes/Tables.h"
#include "screen/GameControllerScript.h"
#include "screen/OnlinePanels.h"
#include "screen/WinnerScreen.h"
#include "screen/tutorialAn.h"

// Every scene and panel on the screens players have, from 4:3 tablets to 21:9 phones: what
// a player reads or presses lies on the screen, and no control covers another.

using namespace engine;
using frontend_support::click;
using testing_support::Harness;

namespace {

struct ScreenSize {
    int w, h;
};
// The list repeats shapes at different pixel counts: 1024x768 and 2048x1536 are both 4:3, and
// 1280x720 and 1920x1080 both 16:9. A fault on one of such a pair alone points to pixel size, not
// proportion.
const ScreenSize kScreens[] = {{1024, 768},  {1280, 720},  {1920, 1080},
                               {2340, 1080}, {2560, 1080}, {2048, 1536}};

// Chinese labels are shorter but their glyphs taller; both must fit.
const char* const kLanguages[] = {"DefaultLanguage", "ChineseSimplified"};
// A global because a view's opener receives only the harness. The test body sets it before it
// opens anything, and chooseLanguage reads it. It holds a pointer out of kLanguages, which is why
// the language can be told by comparing pointers with kLanguages[0].
const char* gLanguage = kLanguages[0];

/// The case's language, whatever the machine's.
void chooseLanguage() {
    Localization::setLanguage(gLanguage);
    Languages::isInitLanguages = true;
}

/// Something a player reads or presses, where it lies on the screen now.
struct Item {
    // Used only in failure messages; the geometry checks look at the rectangle alone.
    std::string name;
    Rect rect;
};

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "[" << r.x << ", " << r.y << " " << r.w << " x " << r.h << "]";
    return out.str();
}

// The two extents are those of the intersection, and go negative when the rectangles lie apart.
// Both must exceed one pixel, so controls that touch or share a rounded edge do not count: a right
// edge at 100 against a left edge at 99.5 gives 0.5 and passes.
bool overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 1.f && h > 1.f;
}

// The slack absorbs rounding in the layout: on a 1024-pixel screen a right edge at 1025 still
// passes and one at 1026 fails. The size is read from the running game, so the harness under test
// must be alive.
bool onScreen(const Rect& r) {
    constexpr float slack = 1.f;
    return r.x >= -slack && r.y >= -slack && r.x + r.w <= Screen::width() + slack &&
           r.y + r.h <= Screen::height() + slack;
}

// Walks up to the root and puts each parent in front, giving for example "Canvas/Window/Close", so
// that a failure tells apart objects that share a name.
std::string path(const GameObject& g) {
    std::string out = g.name;
    for (GameObject* p = g.transform().parent(); p; p = p->transform().parent())
        out = p->name + "/" + out;
    return out;
}

/// The button that takes a press at `p`, as the interface finds it.
Button* buttonAt(Vec2 p) {
    // Walked backwards, because what is drawn last lies on top and gets the press first.
    const auto order = UiInput::drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        // Graphics that are not raycast targets let the press through to whatever is beneath them.
        if (!g->raycastTarget) continue;
        auto* rt = g->gameObject().GetComponent<RectTransform>();
        if (!rt || !rt->screenRect().contains(p)) continue;
        // The graphic hit may be a label or icon inside the button, so the search climbs to the
        // nearest ancestor with an enabled Button.
        for (GameObject* o = &g->gameObject(); o; o = o->transform().parent())
            if (auto* b = o->GetComponent<Button>(); b && b->enabled()) return b;
        // The topmost target takes the press even when no button belongs to it. Going on to the
        // next graphic instead would report buttons that lie beneath a window's backdrop as
        // reachable.
        return nullptr;
    }
    return nullptr;
}

// Unlike buttonAt, this is about the interface claiming the point at all, with or without a
// button. The scene's shot controls need the answer to be no.
bool takesThePointer(Vec2 p) { return UiInput::over(p); }

Vec2 middle(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

/// Every label shown now.
std::vector<Item> labels() {
    // Empty texts are skipped, since they show nothing to read. The text itself goes into the
    // item's name, so a failure quotes the words that did not fit.
    std::vector<Item> out;
    for (Graphic* g : UiInput::drawOrder())
        if (auto* t = dynamic_cast<Text*>(g); t && !t->text.empty())
            out.push_back({path(g->gameObject()) + " \"" + t->text + "\"",
                           g->gameObject().GetComponent<RectTransform>()->screenRect()});
    return out;
}

/// Every button shown now that a press on its middle reaches (not under a window).
std::vector<Item> reachableButtons() {
    std::vector<Item> out;
    // One object can carry several graphics and so come up more than once. Each button is kept
    // once; a second entry would later be reported as overlapping itself.
    std::vector<Button*> seen;
    for (Graphic* g : UiInput::drawOrder()) {
        auto* b = g->gameObject().GetComponent<Button>();
        // Buttons that cannot be pressed now are left out, so they take no part in the overlap
        // check.
        if (!b || !b->enabled() || !b->interactable) continue;
        if (std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
        seen.push_back(b);
        const Rect r = g->gameObject().GetComponent<RectTransform>()->screenRect();
        // The button must be the one that answers at its own middle. One that is covered there by
        // a window, or by another button, is dropped here.
        if (buttonAt(middle(r)) == b) out.push_back({path(b->gameObject()), r});
    }
    return out;
}

/// The screen rectangle of a picture in the scene.
Rect spriteRect(const GameObject& g) {
    // The size in world units is multiplied by the object's full scale and the camera's pixels per
    // unit: a size of 2 at scale -0.5 and 100 pixels per unit gives 100 pixels. The absolute value
    // keeps mirrored sprites from getting a negative width. The result holds for an upright sprite
    // centred on its position.
    const auto* s = g.GetComponent<SpriteRenderer>();
    const Vec3 scale = g.transform().lossyScale();
    const Vec3 c = g.transform().position();
    const float ppu = Camera::main()->pixelsPerUnit();
    const float w = s->size.x * std::abs(scale.x) * ppu, h = s->size.y * std::abs(scale.y) * ppu;
    const Vec3 at = Camera::main()->WorldToScreenPoint(c);
    return {at.x - w / 2, at.y - h / 2, w, h};
}

/// The shot controls in the scene and the table in play, where the camera shows them.
std::vector<Item> sceneControls() {
    std::vector<Item> out;
    // When the second argument is given, it names a child to look up beneath the found object, and
    // that child is measured instead. An object that is not found fails the test but adds no item,
    // so the remaining controls are still checked.
    auto add = [&](const char* name, const char* parent = nullptr) {
        GameObject* g = GameObject::Find(name);
        if (g && parent) g = g->transform().find(parent);
        EXPECT_NE(g, nullptr) << name;
        if (g) out.push_back({name, spriteRect(*g)});
    };
    GameObject* bar =
        ShotPowerScript::instance ? &ShotPowerScript::instance->gameObject() : nullptr;
    EXPECT_NE(bar, nullptr);
    // The bar is measured by its track, not by the moving knob. It is added before the other
    // controls because PowerHintFit takes the front item as the bar.
    if (GameObject* track = bar ? bar->transform().find("Track") : nullptr)
        out.push_back({"PowerBar", spriteRect(*track)});
    add("CueSpinIcon");
    add("FineAimStrip");
    return out;
}

// Picks the layout by the same saved state the match was started with: "firsttime" at 0 means the
// tutorial table, otherwise the current table number. It needs the match scene's main camera, so
// call it only after the match is up. The wooden outline is used, not just the cloth.
Rect tableRect() {
    const TableLayout layout = PlayerPrefs::GetInt("firsttime") == 0
                                   ? loadTutorialTable()
                                   : loadTable(GlobalGameHandler::TableNumber);
    const TableOutline wood = tableOutline(layout);
    const Vec3 lo = Camera::main()->WorldToScreenPoint({wood.left, wood.bottom, 0});
    const Vec3 hi = Camera::main()->WorldToScreenPoint({wood.right, wood.top, 0});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

/// One scene or panel, opened on a harness as a player reaches it.
struct View {
    // The name also steers the run. matchFor reads it for the level, the first-run hints and the
    // left-handed layout, and the test body uses its prefix to decide whether a match is built.
    // "LevelMap" shares the "Level" prefix, so it starts on a match and its opener then loads the
    // menu. The name is also part of the case name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool game;  ///< the match screen: the shot controls and the table must show too
    // For match views the match is already running when this is called, so an empty function means
    // there is nothing more to open. The openers of the other views start with no scene loaded and
    // begin with openMenu.
    std::function<void(Harness&)> open;
};

// The saved state and the language are put in place before the scene loads, so the menu's objects
// start up with them.
void openMenu(Harness& h) {
    frontend_support::resetRunState();
    chooseLanguage();
    PlayerPrefs::SetInt("firsttime", 1);
    h.loadGameScene("Menu");
    h.runFor(1.f);
}

void openMenuAnd(Harness& h, const char* control) {
    openMenu(h);
    click(h, control);
    h.runFor(0.5f);
}

/// The friends window signed in and as full as it gets: four friends with long names, an
/// invitation for the highest stake, a request, the balance, the stake chosen and a refusal.
void showFriendsWithStakes(Harness& h) {
    openMenuAnd(h, "FriendsButton");
    online::OnlineClient& c = OnlineSession::instance().client();
    // Hands a stanza straight to the client as if the link had received it, so the window fills
    // without any server.
    const auto arrive = [&](online::Stanza s) {
        c.handle({online::XmppLink::Event::Kind::stanza, {}, std::move(s)}, Time::time());
    };
    // Sign-in comes first; the roster, invitation and request that follow belong to a signed-in
    // session.
    c.handle({online::XmppLink::Event::Kind::signedIn, {}, {}}, Time::time());
    online::Stanza roster("iq");
    roster.set("type", "result").set("id", "roster1");
    // A reference into the roster, so the items added below land inside it. It is complete by the
    // time arrive takes its copy.
    online::Stanza& query = roster.add(online::Stanza("query", "jabber:iq:roster"));
    for (const char* name : {"maximilian.ostrowski.1988", "marek.novak.the.second", "ana", "bo.k"})
        query.add(online::Stanza("item"))
            .set("jid", std::string(name) + "@cushion.localhost")
            .set("subscription", "both");
    arrive(roster);
    online::Stanza invitation("message");
    invitation.set("from", "marek.novak.the.second@cushion.localhost/phone");
    invitation.add(online::Stanza("invite", online::Invitations::kNamespace))
        .set("id", "a1b2c3")
        .set("stake", "2000");
    arrive(invitation);
    online::Stanza request("presence");
    // In XMPP a presence of type "subscribe" is a request to become a contact.
    request.set("from", "carolina.sanchez@cushion.localhost").set("type", "subscribe");
    arrive(request);
    const auto fromReferee = [&](online::Stanza payload) {
        online::Stanza message("message");
        message.set("from", "referee.cushion.localhost");
        message.add(std::move(payload));
        arrive(message);
    };
    fromReferee(
        online::Stanza("balance", online::referee_protocol::kNamespace).set("coins", "1234"));
    // A frame passes so the window can take in what arrived before its stake button is pressed.
    h.step();
    click(h, "Stake2000");
    // Sent after the stake is chosen, with figures that agree: a stake of 2000 against a balance
    // of 1234 is refused for lack of coins.
    fromReferee(online::Stanza("refused", online::referee_protocol::kNamespace)
                    .set("reason", "coins")
                    .set("stake", "2000")
                    .set("coins", "1234"));
    h.runFor(0.2f);
}

/// The match controller's panel `panel`, shown as the controller shows it.
void showPanel(Ref<GameObject> GameControllerScript::*panel) {
    (GameControllerScript::gameController.get()->*panel)->SetActive(true);
}

/// An online match's screen with long names (the panels cut them) and large sums.
void showOnlineMatch(Harness& h) {
    // Fills the online panels directly on an ordinary match, so no session or opponent is needed.
    OnlinePanels::instance->showPlayers({"maximilian.ostrowski.1988.pool", 1234567},
                                        {"marek.novak.the.second.best", 9876543}, 50000);
    OnlinePanels::instance->setTurn(OnlinePanels::kOpponent);
    h.step();
}

// The online screen is set up first and the result laid over it. The payout of 100000 is twice the
// 50000 given to showPlayers.
void showWinner(Harness& h) {
    showOnlineMatch(h);
    WinnerScreen::instance->showResult({.me = {"maximilian.ostrowski.1988.pool", 188, 15},
                                        .opponent = {"marek.novak.the.second.best", 176, 14},
                                        .winner = OnlinePanels::kOpponent,
                                        .payout = 100000});
    h.step();
}

// The flag is false for Pause, the level results and the winner screens although they run on a
// match: there a window may cover the table and the shot controls, which the flag would require to
// be uncovered.
const View kViews[] = {
    {"Menu", false, openMenu},
    {"LevelMap", false, [](Harness& h) { openMenuAnd(h, "PlayButton"); }},
    {"Shop", false, [](Harness& h) { openMenuAnd(h, "CueShopButton"); }},
    {"Settings", false, [](Harness& h) { openMenuAnd(h, "SettingsButton"); }},
    {"Friends", false, [](Harness& h) { openMenuAnd(h, "FriendsButton"); }},
    {"FriendsStakes", false, showFriendsWithStakes},
    {"MoreCoins", false, [](Harness& h) { openMenuAnd(h, "MoreCoinsButton"); }},
    {"Interstitial", false,
     [](Harness& h) {
         openMenu(h);
         GameObject::Create("AdSimulator").AddComponent<GameSdkTestUI>().testShowAds();
         h.step();
     }},
    {"Video", false,
     [](Harness& h) {
         openMenu(h);
         SimulatedVideo::show(GameSdkTestUI::sdkTestCanvas());
         h.step();
     }},
    {"Game", true, [](Harness&) {}},
    {"NarrowTable", true, [](Harness&) {}},
    {"Pause", false, [](Harness& h) { click(h, "PauseButton"); }},
    {"LevelComplete", false,
     [](Harness& h) {
         showPanel(&GameControllerScript::levelComptext);
         h.step();
     }},
    {"LevelFailed", false,
     [](Harness& h) {
         showPanel(&GameControllerScript::levelfailtxt);
         h.step();
     }},
    {"AimHint", true, [](Harness&) {}},
    {"PowerHint", true, [](Harness&) {}},
    {"GameLeftHanded", true, [](Harness&) {}},
    {"PowerHintLeftHanded", true, [](Harness&) {}},
    {"OnlinePlayers", true, showOnlineMatch},
    {"OnlineChatBubbles", true,
     [](Harness& h) {
         showOnlineMatch(h);
         OnlinePanels::instance->showBubble(OnlinePanels::kMe, 3);
         OnlinePanels::instance->showBubble(OnlinePanels::kOpponent, 7);
         h.runFor(0.3f);  // faded in
     }},
    {"OnlineChatPicker", true,
     [](Harness& h) {
         showOnlineMatch(h);
         click(h, "ChatButton");
         h.step();
     }},
    {"OnlineWinner", false, showWinner},
    {"OnlineRematchOffer", false,
     [](Harness& h) {
         showWinner(h);
         WinnerScreen::instance->showRematchOffer("marek.novak.the.second.best");
         h.step();
     }},
};

/// A match on `size` for the views of the match screen; the first-run game for the hints.
/// The left-handed views choose that layout and restart the level, which then shows it.
std::unique_ptr<rules::Match> matchFor(const std::string& view, ScreenSize size) {
    const bool hints = view.starts_with("AimHint") || view.starts_with("PowerHint");
    // Level 5 supplies the narrow table; the other views play on level 1.
    const int level = view == "NarrowTable" ? 5 : 1;
    auto m = std::make_unique<rules::Match>(rules::MatchSetup{
        .level = level, .firstRun = hints, .screenWidth = size.w, .screenHeight = size.h});
    if (view.ends_with("LeftHanded")) {
        // Written once the match exists and followed by a restart, because the layout is taken up
        // when the level starts. The hint touches below come after it, so they act on the
        // restarted level.
        PlayerPrefs::SetInt("lefthanded", 1);
        m->screen().OnRestartClick();
        m->h.step(2);
    }
    m->h.runFor(0.5f);  // the power bar slides in
    if (view.starts_with("PowerHint")) {
        // A touch on the felt lets the aim line show; the next one brings the power hint.
        const Vec2 felt = middle(tableRect());
        for (int i = 0; i < 2; ++i) {
            // Press and release fall in different frames, so the game sees the finger down for a
            // frame before it lifts.
            m->h.press(felt);
            m->h.step();
            m->h.release(felt);
            m->h.step(3);
        }
    }
    return m;
}

using Case = std::tuple<ScreenSize, View, const char*>;

class ScreenFit : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenFit, EverythingShownLiesOnTheScreenAndNoControlCoversAnother) {
    const auto& [size, view, language] = GetParam();
    // Must precede both branches below, since chooseLanguage reads it in either of them.
    gLanguage = language;
    const std::string name = view.name;
    const bool match =
        view.game || name == "Pause" || name.rfind("Level", 0) == 0 || name.starts_with("Online");
    // Exactly one of the two owners is filled, and the raw pointer refers to the harness inside
    // it. They are declared out here so that the game stays alive through the checks and the
    // screenshot.
    std::unique_ptr<rules::Match> m;
    std::unique_ptr<Harness> own;
    Harness* h;
    if (match) {
        {
            // The inner braces end this harness before matchFor builds its own, so the two do not
            // run side by side. The language outlasts it because it is held in static state.
            Harness beforeTheMatch;  // the language is chosen through a running game
            frontend_support::resetRunState();
            chooseLanguage();
        }
        m = matchFor(name, size);
        h = &m->h;
    } else {
        Runtime::Config config;
        config.screenWidth = size.w;
        config.screenHeight = size.h;
        own = std::make_unique<Harness>(config);
        h = own.get();
    }
    view.open(*h);

    // Failures are added without stopping the test, so one run lists everything wrong with a
    // screen. The count goes into the test report.
    int faults = 0;
    for (const Item& l : labels())
        if (!onScreen(l.rect)) {
            ++faults;
            ADD_FAILURE() << "label cut off: " << l.name << " at " << describe(l.rect);
        }

    // Starts with the interface's buttons. On match screens the scene's controls join the same
    // list, so the overlap check also compares a button with the power bar.
    std::vector<Item> controls = reachableButtons();
    if (view.game) {
        const Rect table = tableRect();
        if (!onScreen(table)) {
            ++faults;
            ADD_FAILURE() << "the table is cut off at " << describe(table);
        }
        for (const Item& c : sceneControls()) {
            if (!onScreen(c.rect)) {
                ++faults;
                ADD_FAILURE() << "control cut off: " << c.name << " at " << describe(c.rect);
            } else if (takesThePointer(middle(c.rect))) {
                ++faults;
                ADD_FAILURE() << "the interface covers " << c.name;
            }
            controls.push_back(c);
        }
    }
    for (const Item& c : controls)
        if (!onScreen(c.rect)) {
            ++faults;
            ADD_FAILURE() << "control cut off: " << c.name << " at " << describe(c.rect);
        }
    // Each pair is compared once and nothing with itself: four controls make six comparisons.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (overlap(controls[i].rect, controls[j].rect)) {
                ++faults;
                ADD_FAILURE() << controls[i].name << " " << describe(controls[i].rect)
                              << " overlaps " << controls[j].name << " "
                              << describe(controls[j].rect);
            }
    // Guards against a view that failed to open, since with nothing on show the loops above would
    // find no fault.
    EXPECT_FALSE(controls.empty()) << "nothing to press on " << name;
    RecordProperty("faults", faults);

    // CUSHION_SCREENSHOTS=<folder> keeps a picture of every case: the gallery of screens.
    if (const char* folder = std::getenv("CUSHION_SCREENSHOTS")) {
        // The renderer is attached only after the checks, and the step that follows draws the
        // frame to be saved.
        sdl::SdlFrontend frontend;
        h->rt().setRenderer(frontend.makeOffscreenRenderer(h->rt()));
        h->step();
        const std::string file = std::string(folder) + "/" + name + "_" + std::to_string(size.w) +
                                 "x" + std::to_string(size.h) + "_" +
                                 (language == kLanguages[0] ? "en" : "zh") + ".png";
        EXPECT_TRUE(frontend.writeScreenshot(*h->rt().renderer(), file)) << file;
    }
}

// GoogleTest requires unique names of letters, digits and underscores, which is why the size is
// joined with an "x", as in "Menu_1024x768_en".
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const auto& [size, view, language] = info.param;
    return std::string(view.name) + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) +
           (language == kLanguages[0] ? "_en" : "_zh");
}

// Six sizes, 23 views and two languages give 276 cases; a new view adds twelve.
INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenFit,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kViews),
                                            ::testing::ValuesIn(kLanguages)),
                         caseName);

/// The power hint says to pull the bar down: the bar shows beside the card, not under it.
class PowerHintFit : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(PowerHintFit, ThePowerHintPointsAtAVisibleBar) {
    for (const bool leftHanded : {false, true}) {
        SCOPED_TRACE(leftHanded ? "left-handed" : "right-handed");
        // Each hand gets a fresh match, and the previous one ends with its pass of the loop.
        auto m = matchFor(leftHanded ? "PowerHintLeftHanded" : "PowerHint", GetParam());
        auto& hints = *m->screen().tutorialtable->GetComponent<tutorialAn>();
        // Fatal, because the card's rectangle says nothing about the layout unless the card is
        // showing.
        ASSERT_TRUE(hints.tutorial2->activeInHierarchy());
        const Rect card = hints.tutorial2->GetComponent<RectTransform>()->screenRect();
        const Rect bar = sceneControls().front().rect;
        EXPECT_TRUE(onScreen(bar)) << describe(bar);
        EXPECT_TRUE(onScreen(card)) << describe(card);
        EXPECT_FALSE(overlap(card, bar)) << "card " << describe(card) << " bar " << describe(bar);
        // The left-handed bar stands at the right of the table, the card left of it.
        const float gap = leftHanded ? bar.x - (card.x + card.w) : card.x - (bar.x + bar.w);
        // The gap runs from the bar's inner edge to the card, and is negative if the card overlaps
        // the bar or stands on its far side. Right-handed, a bar spanning 20 to 80 and a card
        // starting at 100 give 20.
        EXPECT_GE(gap, 0.f) << "the card lies on the table's side of the bar";
        // A fifth of the screen's width is the limit, which is 204.8 pixels on the 1024-pixel
        // screen.
        EXPECT_LT(gap, 0.2f * float(GetParam().w)) << "and next to it";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, PowerHintFit, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

/// A new player on a 4:3 tablet plays the first-run game through with the pointer alone:
/// a drag on the felt turns the cue, a pull on the power bar shoots, and the level map
/// follows.
TEST(ScreenFitFirstRun, TheFirstGameIsPlayedWithThePointerAloneOnA4To3Screen) {
    rules::Match m(
        {.level = 0, .lives = 5, .firstRun = true, .screenWidth = 1024, .screenHeight = 768});
    m.h.runFor(0.5f);
    const Rect table = tableRect();
    ASSERT_TRUE(onScreen(table)) << describe(table);

    // Aim: drag across the felt, away from the cue ball.
    const Vec3 ball = m.cueBall().transform().position();
    // Both points lie 1.5 units to the right of the ball and below its centre, so the drag runs
    // 0.8 units upwards without crossing the ball's row or column.
    const Vec2 from = m.h.toScreen({ball.x + 1.5f, ball.y - 1.f, 0});
    const Vec2 to = m.h.toScreen({ball.x + 1.5f, ball.y - 0.2f, 0});
    ASSERT_TRUE(table.contains(from) && table.contains(to));
    // The cue's turn is judged by how far this point, which moves with it, travels in the world;
    // more than 0.05 units counts.
    const Vec3 behindBefore = m.cue().posDetector->transform().position();
    m.h.drag(from, to, 30);
    m.run(0.2f);
    const Vec3 behindAfter = m.cue().posDetector->transform().position();
    EXPECT_GT(std::hypot(behindAfter.x - behindBefore.x, behindAfter.y - behindBefore.y), 0.05f)
        << "the drag turned the cue";

    // Shoot: the knob, pulled three quarters of the way down.
    ShotPowerScript& power = *ShotPowerScript::instance;
    const Vec3 knob = power.cue->transform().position();
    // The knob's full travel, from rest down to the end marker. With the knob at 2 and the end at
    // -2 it is 4, and three quarters of it puts the finger at -1.
    const float range = knob.y - power.posEnd->transform().position().y;
    const Vec2 grip = m.h.toScreen(knob);
    const Vec2 pulled = m.h.toScreen({knob.x, knob.y - 0.75f * range, knob.z});
    // A strip one pixel wide from the pulled position up to the grip, so the whole path of the
    // finger has to lie on the screen.
    ASSERT_TRUE(onScreen({grip.x, pulled.y, 1, grip.y - pulled.y}))
        << "the knob at " << grip.x << ", " << grip.y << " on " << Screen::width() << " x "
        << Screen::height();
    m.h.press(grip);
    m.h.step();
    // The pull is spread over ten frames in equal parts, the last one reaching the target exactly,
    // so the bar follows a moving finger and not a single jump.
    for (int i = 1; i <= 10; ++i) {
        m.h.move({grip.x, grip.y + (pulled.y - grip.y) * float(i) / 10.f});
        m.h.step();
    }
    m.h.release(pulled);
    m.h.step();
    // Checked one frame after the release, while the shot is still under way.
    EXPECT_TRUE(GlobalGameHandler::isShoot) << "the pull fired a shot";

    // Up to 40 seconds of game time for the shot to play out and the game to return to the menu by
    // itself.
    ASSERT_TRUE(m.h.runUntil([] { return SceneManager::activeScene() == "Menu"; }, 40.f));
    // Nothing in this test writes the value, so finding 1 here shows that the game recorded its
    // first run as finished.
    EXPECT_EQ(PlayerPrefs::GetInt("firsttime"), 1);
    m.h.runFor(1.f);
    EXPECT_NE(GameObject::Find("LevelSelectionPanel"), nullptr) << "the level map follows";
}

}  // namespace
