#pragma once

namespace engine {
class GameObject;
}

/// Builds the online match's interface into the game scene, all of it hidden: the players'
/// panels over the ends of the match bar, the chat button and its phrase picker, and the
/// winner screen; publishes `OnlinePanels::instance`, `ChatPicker::instance` and
/// `WinnerScreen::instance`. Returns the chat button, the scene's `chatButton`. Pictures
/// that only an online match shows are painted when it shows them.
engine::GameObject& buildOnlineHud();
