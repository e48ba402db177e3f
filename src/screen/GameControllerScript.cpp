/*
 * Sets up a level's screen and turns two pending flags into pause and level-complete flows. Awake
 * shows one table and gathers its ball markers, which must be done before anything reads
 * `Positions`. Start resets the level state shared through GlobalGameHandler, publishes the
 * controller, hooks the back key and background events, and finds the widgets the message and
 * clock methods use. Update then polls for a pause held back by a shot and for a finished level.
 */
#include "screen/GameControllerScript.h"

#include <string>

#include "controls/ShotPowerScript.h"
#include "engine/app/Runtime.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "frontend/InitMenuScript.h"
#include "frontend/QuitGame.h"
#include "match/CueController.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"
#include "match/StaticStrings.h"
#include "screen/ShotReplay.h"

using namespace engine;

void GameControllerScript::Awake() {
    setActive(ballHide, false);
    setActive(tutorialtable, false);
    GameManager::Instance().roomOwner = true;
    GameManager::Instance().offlineMode = true;
    const int table = GlobalGameHandler::TableNumber;
    setActive(poedBalsExtra, table == 4 || table == 5);

    // All tables go off first, so a table left active in the scene cannot add its markers to the
    // chosen one's.
    for (const auto& t : tables) setActive(t, false);
    // A stored 0 shows the tutorial table whatever `TableNumber` holds.
    if (PlayerPrefs::GetInt("firsttime") != 0) {
        if (table >= 0 && table < int(tables.size()))
            setActive(tables[table], true);
        else
            Log::print("GameScene: no table number ", table, "; the scene has ", tables.size());
    } else {
        setActive(tutorialtable, true);
    }

    // Only the chosen table is active now, so only its markers are found.
    Positions.clear();
    for (GameObject* marker : GameObject::FindGameObjectsWithTag("ballposition"))
        Positions.emplace_back(marker);
    White_Ball_Pos = GameObject::FindWithTag("WhiteBallPos");
    if (GameObject* ball = White_Ball.get())
        if (GameObject* marker = White_Ball_Pos.get()) {
            ball->transform().setPosition(marker->transform().position());
            ball->transform().setRotation(marker->transform().rotation());
        }
}

void GameControllerScript::Start() {
    setActive(CustomAdPanel, false);
    GlobalGameHandler::nextlevel = false;
    GlobalGameHandler::levelcomplete = false;
    GlobalGameHandler::levelfail = false;

    const int level = GlobalGameHandler::levelNumer;
    const std::vector<int>& lives = InitMenuScript::livesTable();
    // With three entries in the table, levels 0 to 2 take their lives from it; level 3 is logged
    // and keeps the count already there.
    if (level >= 0 && level < int(lives.size()))
        GlobalGameHandler::RemaningLifes = lives[level];
    else
        Log::print("GameScene: no menu lives for level ", level, "; keeping ",
                   GlobalGameHandler::RemaningLifes, " lives");

    setActive(LevelPausePanel, false);
    GlobalGameHandler::isShoot = false;
    GlobalGameHandler::WhiteBallPoted = false;
    GlobalGameHandler::isballPocket = false;
    setActive(heartBeating, true);
    setActive(heartBroken, false);
    setActive(levelComptext, false);
    setActive(levelfailtxt, false);
    GlobalGameHandler::isBumper = false;
    GlobalGameHandler::LevelCompleteFlag = false;
    GlobalGameHandler::ballNumber = 0;

    gameController = this;
    // The handler holds a Ref, not a bare pointer, because it is stored outside this object: once
    // the controller is gone, the press is reported as not taken.
    QuitGame::sceneBack = [self = Ref<GameControllerScript>(this)] {
        // A replay on show takes the press first: it closes, and the level goes on.
        if (ShotReplay* replay = ShotReplay::instance.get(); replay && replay->isOpen()) {
            replay->close();
            return true;
        }
        GameControllerScript* screen = self.get();
        return screen && screen->goBack();
    };
    Runtime::current().lifecycle().listen(*this, [this](Lifecycle::State state) {
        if (state == Lifecycle::State::Background) pauseInBackground();
    });
    audioSources.clear();
    // Component order matters: `stopSound` treats the first source as the clock sound.
    for (AudioSource* s : gameObject().GetComponents<AudioSource>()) audioSources.emplace_back(s);
    if (GameObject* bar = shotPowerObject.get())
        shotPowerScript = bar->GetComponent<ShotPowerScript>();
    if (GameObject* ball = cueController.get())
        cueControllerScript = ball->GetComponent<CueController>();

    if (GameObject* g = GameObject::Find("AvatarClock1")) imageClock1 = g->GetComponent<Image>();
    if (GameObject* g = GameObject::Find("AvatarClock2")) imageClock2 = g->GetComponent<Image>();
    if (GameObject* g = GameObject::Find("MessageBubble"))
        messageBubble = g->GetComponent<Animator>();
    if (GameObject* g = GameObject::Find("BubbleText")) messageBubbleText = g->GetComponent<Text>();

    // Comes after the lookups, since the bubble may play at once. `messageTime` starts at 0, so
    // with the clock at 2 s the message waits 4 s for the six-second window to end.
    showMessage(StaticStrings::youAreBreaking);
    if (Text* lives = RemainingLifeTxt.get())
        lives->text = std::to_string(GlobalGameHandler::RemaningLifes);
}

void GameControllerScript::Update() {
    // Tested ahead of the early return below, which would otherwise skip it on frames with no
    // finished level.
    if (pauseAfterShot_ && !GlobalGameHandler::isShoot) {
        pauseAfterShot_ = false;
        pauseInBackground();
    }
    if (!GlobalGameHandler::LevelCompleteFlag) return;
    // Lowered before the call, so one raise of the flag completes the level once.
    GlobalGameHandler::LevelCompleteFlag = false;
    levelComplete();
}
