#pragma once

/// Registers the launch screen "Loading": the title over the pool hall and a loading bar for
/// three seconds, then the menu.
void registerLoadingScene();
