#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

/// A frame-rate readout on a text label: the average over `updateInterval` seconds, red
/// below 10, yellow below 30, green from 30.
class HUDFPS : public engine::Behaviour {
public:
    float updateInterval = 0.5f;
    float accum = 0.f;
    int frames = 0;
    float timeleft = 0.f;

    void Start() override;
    void Update() override;

    static engine::Color colorFor(float fps);
};
