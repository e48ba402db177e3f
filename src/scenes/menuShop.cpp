/*
 * Builds the cue shop, a full-screen panel with two columns of cue cards over the hall picture.
 * Prices come from a table here and pictures from the art code, and the shorter of the two decides
 * how many cards appear. While a card is built, it adds its select caption, buy control and price
 * to three lists of the menu. Select and buy presses go back to the menu with the cue number, so
 * the cards hold no state of their own about what is owned.
 */
#include <memory>
#include <string>
#include <vector>

#include "scenes/art/cues.h"
#include "scenes/art/icons.h"
#include "scenes/menuParts.h"
#include "scenes/menuPictures.h"
#include "scenes/menuWidgets.h"

using namespace engine;
namespace ui = menuWidgets;

namespace menuParts {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

/// Coins per cue: the first is free, the rest a few levels' rewards each.
constexpr int kCuePrices[] = {0, 150, 300, 500, 800, 1200, 1800, 2500};
// Follows from the price table, so adding a price also adds a cue here.
constexpr int kCueCount = sizeof(kCuePrices) / sizeof(kCuePrices[0]);
constexpr Vec2 kCard{570, 108};

/// One cue's card: name, picture, price, and on the right its select control with the buy
/// control over it, so a cue can be used once it has been bought.
/// The cues' pictures, made once for the run.
const std::shared_ptr<Texture>& cuePicture(int cue) {
    // Made at the first call and never changed afterwards, so the references handed out stay
    // valid. `cue` must be from 0 to kCueCount - 1, as the index is not checked.
    static const std::vector<std::shared_ptr<Texture>> pictures = [] {
        std::vector<std::shared_ptr<Texture>> all;
        for (int i = 0; i < kCueCount; ++i) all.push_back(art::cueTexture(i));
        return all;
    }();
    return pictures[cue];
}

// Builds one card around `at`, measured from the middle of the panel. The edge is a separate box
// made first and 4 larger, which leaves a border of 2 on each side.
void cueCard(GameObject& panel, InitMenuScript& menu, int cue, Vec2 at) {
    const std::string id = std::to_string(cue);
    ui::box(panel, "CardEdge" + id, kCentre, at, {kCard.x + 4, kCard.y + 4}, ui::colors::cardEdge,
            20.f);
    GameObject& card =
        ui::box(panel, "Cue" + id, kCentre, at, kCard, ui::colors::card, 18.f).gameObject();
    Text& name = ui::localized(card, "Name", "Cue" + id, {0.f, 0.5f}, {150, 30}, {260, 32}, 24,
                               ui::colors::gold, true);
    name.alignment = Text::Align::Left;
    ui::box(card, "CueRest", {0.f, 0.5f}, {212, -2}, {404, 22}, Color(1, 1, 1, 0.06f), 11.f);
    ui::picture(card, "CuePicture", cuePicture(cue), {0.f, 0.5f}, {212, -2}, {396, 14});

    ui::picture(card, "CoinIcon", art::coinIcon(), {0.f, 0.5f}, {34, -32}, {28, 28});
    const int price = kCuePrices[cue];
    if (price == 0) {
        ui::localized(card, "Price", "Free", {0.f, 0.5f}, {122, -32}, {130, 28}, 22,
                      ui::colors::text, true)
            .alignment = Text::Align::Left;
    } else {
        ui::label(card, "Price", std::to_string(price), {0.f, 0.5f}, {122, -32}, {130, 28}, 22,
                  ui::colors::text, true)
            .alignment = Text::Align::Left;
    }

    // Made without a caption key, so button adds no localized caption; the label below is added
    // empty and its text is left to the menu.
    GameObject& select =
        ui::button(card, "Select", "", {1.f, 0.5f}, {-82, 0}, {138, 54}, ui::colors::blue,
                   onMenu(menu, [cue](InitMenuScript& m) { m.selectCue(cue); }), 24);
    Text& selectLabel = ui::label(ui::clickable(select)->gameObject(), "Caption", "", kCentre,
                                  {0, 0}, {130, 54}, 24, ui::colors::text, true);
    // Has the same place and size as the select control and is made after it, so it covers it
    // completely. Select can only be pressed while this one is hidden.
    GameObject& buy =
        ui::button(card, "Buy", "Buy", {1.f, 0.5f}, {-82, 0}, {138, 54}, ui::colors::orange,
                   onMenu(menu, [cue](InitMenuScript& m) { m.CueBuy(cue); }), 24);

    // The three lists run in parallel and are indexed by cue number, so cards must be built in
    // order from cue 0 with one entry in each list.
    menu.selectText.push_back(Ref<Text>(&selectLabel));
    menu.Buybutton.push_back(Ref<GameObject>(&buy));
    menu.CuePrice.push_back(price);
}

}  // namespace

// Layers are made from back to front: picture, dimming, titles, then cards. The finished panel is
// stored in the menu and starts hidden.
GameObject& buildShop(GameObject& canvas, InitMenuScript& menu) {
    GameObject& panel = ui::fullScreen(canvas, "CueShopPanel");
    ui::backdrop(panel, "Hall", menuPictures::hall(), {1600, 720});
    // The zero size does not matter, since stretch makes the box cover the panel.
    ui::box(panel, "Dim", kCentre, {0, 0}, {0, 0}, Color(0, 0, 0, 0.45f))
        .gameObject()
        .GetComponent<RectTransform>()
        ->stretch();
    ui::shadowed(panel, "Title", "CueShopTitle", {0.5f, 1.f}, {0, -46}, {560, 60}, 42,
                 ui::colors::gold);
    ui::localized(panel, "Hint", "CueShopHint", {0.5f, 1.f}, {0, -92}, {760, 30}, 22,
                  ui::colors::dim);

    // A cue needs both a price and a picture, so the smaller count wins.
    const int cues = std::min(kCueCount, art::cueCount());
    for (int cue = 0; cue < cues; ++cue) {
        // Even cues go left and odd ones right, with a new row every two. Cue 5 lands at x = 295
        // and, as 5 / 2 is 2, at y = 190 - 230 = -40. The step of 115 leaves 7 between cards 108
        // high.
        const Vec2 at{cue % 2 == 0 ? -295.f : 295.f, 190.f - (cue / 2) * 115.f};
        cueCard(panel, menu, cue, at);
    }

    Ref<GameObject> self(&panel);
    ui::button(panel, "BackButton", "Back", kCentre, {-520, -265}, {170, 58}, ui::colors::grey,
               onMenu(menu,
                      [self](InitMenuScript& m) {
                          // The shop hides itself first and then tells the menu that it was left.
                          if (self) self->SetActive(false);
                          m.OnBackButtonPres();
                      }),
               24);
    menu.cueShopPanel = Ref<GameObject>(&panel);
    panel.SetActive(false);
    return panel;
}

}  // namespace menuParts
