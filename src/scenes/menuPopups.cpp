/*
 * Builds the menu's pop-up windows: coin offer, coin shortage, settings and reset confirmation.
 * The builders start from a hidden modal, fill its card and work on the card's parent when the
 * whole window must be shown, hidden or registered. Finished coin and settings windows go into the
 * menu's window list, together with the confirmation. Button callbacks run long after building
 * ends, so they hold Refs or go through onMenu rather than keeping plain references. The settings
 * rows read the current values once, while being built, and write a new value as soon as a choice
 * is pressed.
 */
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "frontend/ClearDorrin.h"
#include "progress/SavedProgress.h"
#include "scenes/art/icons.h"
#include "scenes/menuParts.h"
#include "scenes/menuWidgets.h"

using namespace engine;
namespace ui = menuWidgets;

namespace menuParts {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
/// The volume steps of the settings: off, low, high.
constexpr float kVolumes[] = {0.f, 0.4f, 1.f};
// The computer's presets offered for Player 2, after the person.
const char* const kComputerPresets[] = {"casual", "expert"};

// Gives back a callback that can outlive this call: it keeps a Ref to the window and tests it on
// each press, so a press after the window is gone does nothing.
std::function<void()> hide(GameObject& window) {
    Ref<GameObject> target(&window);
    return [target] {
        if (target) target->SetActive(false);
    };
}

/// A row of choices of which one is in force: it shows gold, the others grey.
struct ChoiceRow {
    // The position in this list is the number of the choice, so controls must be added in the
    // order of the keys.
    std::vector<Ref<GameObject>> controls;
    // Repaints the whole row rather than only the two controls that changed, so no record of the
    // previous choice is needed. A number outside the row leaves every control grey.
    void mark(int chosen) const {
        for (int i = 0; i < static_cast<int>(controls.size()); ++i)
            if (GameObject* c = controls[i].get())
                ui::tint(*c, i == chosen ? ui::colors::orange : ui::colors::grey);
    }
};

// Lays out one button per key and connects it to `choose`, which receives the position of the key.
// `chosen` only sets the first highlight; it does not call `choose`, so building a row changes no
// setting.
void choiceRow(GameObject& card, InitMenuScript& menu, float y,
               const std::vector<std::string>& keys, int chosen,
               std::function<void(InitMenuScript&, int)> choose) {
    // Shared by the callbacks below, which outlive this function. The early buttons are made
    // before the later ones exist, and sharing one row lets their callbacks repaint the complete
    // set.
    auto row = std::make_shared<ChoiceRow>();
    const float spacing = 170.f;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        // Centres the row on the card: three keys give x = -170, 0 and 170, two give -85 and 85.
        // At 150 wide, neighbours stay 20 apart.
        const float x = (i - (keys.size() - 1) * 0.5f) * spacing;
        GameObject& c = ui::button(card, keys[i] + "Choice", keys[i], kCentre, {x, y}, {150, 52},
                                   ui::colors::grey,
                                   onMenu(menu,
                                          [row, choose, i](InitMenuScript& m) {
                                              // The setting is applied before the highlight moves
                                              // to it.
                                              choose(m, i);
                                              row->mark(i);
                                          }),
                                   22);
        row->controls.push_back(Ref<GameObject>(&c));
    }
    // Has to follow the loop, since the buttons are made grey and mark reaches only those already
    // in the list.
    row->mark(chosen);
}

/// Asks before the saved progress is erased; on yes the menu starts again on the fresh store.
GameObject& buildResetConfirmation(GameObject& canvas, InitMenuScript& menu) {
    GameObject& card = ui::modal(canvas, "ResetPanel", "ResetTitle", {580, 300});
    // modal returns the card, but closing must also remove the dim backdrop, so the buttons act on
    // the parent.
    GameObject& window = *card.transform().parent();
    ui::localized(card, "Text", "ResetText", kCentre, {0, 10}, {520, 80}, 24, ui::colors::text);
    // The eraser is a component of the window itself and so lives as long as the window does.
    Ref<ClearDorrin> eraser(&window.AddComponent<ClearDorrin>());
    ui::button(card, "ResetConfirmButton", "ResetConfirm", kCentre, {-130, -100}, {230, 62},
               ui::colors::red,
               onMenu(menu,
                      [eraser](InitMenuScript& m) {
                          // The store is cleared before the restart, because the settings rows
                          // take their starting choice from it when they are built.
                          if (ClearDorrin* e = eraser.get()) e->clear();
                          m.restartMenu();
                      }),
               24);
    ui::button(card, "CancelButton", "Cancel", kCentre, {130, -100}, {200, 62}, ui::colors::grey,
               hide(window), 24);
    // Still hidden at this point; the reset button in the settings shows it.
    return window;
}

}  // namespace

// Makes the two coin windows and links them: the shortage window leads to the offer. It also hands
// `coins` the label for the balance and gives `menu` Refs to both windows, by name and in its
// window list.
void buildCoinWindows(GameObject& canvas, InitMenuScript& menu, MoreCoin& coins) {
    GameObject& more = ui::modal(canvas, "MoreCoinPanel", "FreeCoinsTitle", {580, 380});
    GameObject& moreWindow = *more.transform().parent();
    Image& balance =
        ui::box(more, "Balance", kCentre, {0, 94}, {260, 46}, Color::rgb255(8, 14, 13), 23.f);
    ui::picture(balance.gameObject(), "CoinIcon", art::coinIcon(), {0.f, 0.5f}, {26, 0}, {38, 38});
    // The "0" is only a first text; `coins` holds the label so that the balance can be written
    // there later.
    coins.CoinNumberTx = Ref<Text>(&ui::label(balance.gameObject(), "CoinNumber", "0", kCentre,
                                              {14, 0}, {180, 40}, 26, ui::colors::gold, true));
    ui::localized(more, "Text", "WatchVideoText", kCentre, {0, 28}, {500, 80}, 24,
                  ui::colors::text);
    ui::picture(more, "RewardCoin", art::coinIcon(), kCentre, {-56, -50}, {56, 56});
    // The reward is read once, here, so the label does not follow later changes to the list. An
    // empty list shows "+0" instead of reading past its end.
    ui::label(more, "Reward",
              "+" + std::to_string(coins.GetReward.empty() ? 0 : coins.GetReward[0]), kCentre,
              {28, -50}, {120, 56}, 40, ui::colors::gold, true);
    Ref<MoreCoin> video(&coins);
    ui::button(
        more, "WatchVideoButton", "WatchVideo", kCentre, {-130, -130}, {230, 62}, ui::colors::play,
        [video] {
            if (video) video->WatchVido();
        },
        24);
    ui::button(more, "CloseButton", "Close", kCentre, {130, -130}, {200, 62}, ui::colors::grey,
               onMenu(menu, [](InitMenuScript& m) { m.HideMoreCoin(); }), 24);
    menu.moreCoinPanle = Ref<GameObject>(&moreWindow);
    menu.windows.push_back(menu.moreCoinPanle);

    GameObject& none = ui::modal(canvas, "NoCoinPanel", "NotEnoughCoins", {580, 300});
    GameObject& noneWindow = *none.transform().parent();
    ui::picture(none, "CoinIcon", art::coinIcon(), kCentre, {0, 38}, {64, 64},
                Color(1, 1, 1, 0.85f));
    ui::localized(none, "Text", "NotEnoughCoinsText", kCentre, {0, -30}, {520, 70}, 24,
                  ui::colors::text);
    ui::button(none, "GetCoinsButton", "GetCoins", kCentre, {-130, -100}, {230, 62},
               ui::colors::orange,
               onMenu(menu,
                      [hideSelf = hide(noneWindow)](InitMenuScript& m) {
                          // This window goes away before the offer is requested, so the two are
                          // not stacked.
                          hideSelf();
                          m.ShowMoreCoin();
                      }),
               24);
    ui::button(none, "OkButton", "OK", kCentre, {130, -100}, {200, 62}, ui::colors::grey,
               hide(noneWindow), 24);
    menu.noCoinPanle = Ref<GameObject>(&noneWindow);
    menu.windows.push_back(menu.noCoinPanle);
}

// Fills the settings card from top to bottom with four labelled rows, volume, layout, ball colours
// and Player 2, then the reset and close buttons. It returns the hidden window, not the card, so
// the caller can show it with its backdrop.
GameObject& buildSettings(GameObject& canvas, InitMenuScript& menu) {
    GameObject& card = ui::modal(canvas, "SettingsPanel", "SettingsTitle", {620, 630});
    GameObject& window = *card.transform().parent();

    ui::localized(card, "VolumeLabel", "Volume", kCentre, {0, 205}, {500, 34}, 26, ui::colors::text,
                  true);
    // Starts at the loudest step, which stays chosen when the volume is above every step.
    int volumeChoice = 2;
    for (int i = 0; i < 3; ++i)
        if (AudioListener::volume() <= kVolumes[i] + 0.01f) {
            // Takes the first step at or above the current volume, with 0.01 of slack for
            // rounding. A volume of 0.4 fails against 0.01, passes against 0.41 and gives 1; a
            // volume of 0.7 gives 2.
            volumeChoice = i;
            break;
        }
    // The keys must stay in the order of kVolumes, since the position of the button is the index
    // into it.
    choiceRow(card, menu, 155, {"VolumeOff", "VolumeLow", "VolumeHigh"}, volumeChoice,
              [](InitMenuScript& m, int i) { m.cangeVOlume(kVolumes[i]); });

    // From the next match on, the left-handed layout has the power bar at the right of the
    // table and the spin ball and fine-aim strip at its left.
    ui::localized(card, "HandLabel", "ControlsLayout", kCentre, {0, 95}, {500, 34}, 26,
                  ui::colors::text, true);
    choiceRow(card, menu, 45, {"RightHanded", "LeftHanded"}, SavedProgress::leftHanded() ? 1 : 0,
              [](InitMenuScript&, int i) { SavedProgress::setLeftHanded(i == 1); });

    // From the next match on, the colour-blind set paints the balls.
    ui::localized(card, "BallsLabel", "BallColours", kCentre, {0, -15}, {500, 34}, 26,
                  ui::colors::text, true);
    choiceRow(card, menu, -65, {"BallsStandard", "BallsColourBlind"},
              SavedProgress::colourBlind() ? 1 : 0,
              [](InitMenuScript&, int i) { SavedProgress::setColourBlind(i == 1); });

    // From the next match on, the computer plays Player 2's turns at the preset chosen.
    ui::localized(card, "Player2Label", "Player2", kCentre, {0, -112}, {500, 34}, 26,
                  ui::colors::text, true);
    // Folds two saved values into one choice: a person gives 0 whatever preset is stored, the
    // computer with "expert" gives 2, and the computer with another preset gives 1.
    const int player2 = !SavedProgress::player2Computer()                        ? 0
                        : SavedProgress::computerPreset() == kComputerPresets[1] ? 2
                                                                                 : 1;
    choiceRow(card, menu, -160, {"Player2Person", "Player2Casual", "Player2Expert"}, player2,
              [](InitMenuScript&, int i) {
                  SavedProgress::setPlayer2Computer(i > 0);
                  // Choice 0 has no preset, so the index is shifted by one: choice 2 stores
                  // kComputerPresets[1], "expert". Going back to a person leaves the stored preset
                  // as it was.
                  if (i > 0) SavedProgress::setComputerPreset(kComputerPresets[i - 1]);
              });

    // Made after the settings window on the same canvas, so that it lies over it when the reset
    // button opens it.
    GameObject& confirm = buildResetConfirmation(canvas, menu);
    Ref<GameObject> confirmRef(&confirm);
    ui::button(
        card, "ResetProgressButton", "ResetProgress", kCentre, {-120, -245}, {300, 58},
        ui::colors::red,
        [confirmRef] {
            if (confirmRef) confirmRef->SetActive(true);
        },
        22);

    ui::button(card, "CloseButton", "Close", kCentre, {160, -245}, {200, 58}, ui::colors::grey,
               hide(window), 24);
    // Both windows are registered, because the confirmation is a separate window beside the
    // settings and not a child of them.
    menu.windows.push_back(Ref<GameObject>(&window));
    menu.windows.push_back(confirmRef);
    return window;
}

}  // namespace menuParts
