/*
 * Static flags and counters that let scripts share facts without holding references to one
 * another; the pocketing code writes pots here, and the rewind code reads `isBumper` every frame.
 */
#pragma once

#include "engine/scene/Component.h"

/// Level flags and counters shared across scenes. Only static state; all start at 0/false.
class GlobalGameHandler : public engine::Behaviour {
public:
    static inline bool LevelCompleteFlag = false;
    static inline int levelNumer = 0;
    // Object balls potted so far, compared with the rack size to detect completion.
    static inline int ballNumber = 0;
    static inline int TableNumber = 0;
    static inline bool isBumper = false;
    static inline bool isballPocket = false;
    static inline bool WhiteBallPoted = false;
    static inline int RemaningLifes = 0;
    static inline bool isShoot = false;
    static inline int CueNumber = 0;
    static inline bool levelfail = false;
    static inline bool levelcomplete = false;
    static inline bool isDrageDecrese = false;
    static inline bool nextlevel = false;
    static inline int tutoral_anim = 0;
};
