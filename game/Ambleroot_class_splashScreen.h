#pragma once
// class_splashScreen: the level class of the screens that only show
// pictures for a while: "SplashScreen_Kelvaro" (0), "SplashScreen_Orvane"
// (1) and the ending "finalS6c" (16). It counts 3 s (the ending 5 s, fade-in
// included) and asks for the next level; the ending marks the game won and
// asks for "Title". A held key or a left or right click asks for "Title" at
// once (the middle button does not). Once a request is taken nothing more
// happens; a refused request (no camera has started yet) is asked again in
// the next frame.
//
// Scripts see it as a "Level"; its two fields are not saved.
#include <cstdint>

#include "Ambleroot_Relinkable.h"
#include "Orvane_Level.h"

class class_splashScreen : public Orvane::Level, public Ambleroot::Relinkable {
public:
    class_splashScreen() = default;

    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_splashScreen)); }

    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    // Looks nothing up.
    void Relink() override {}

    float GetTimeLeft() const { return timeLeft_; }
    bool IsRequestMade() const { return requestMade_; }

private:
    float timeLeft_ = 0.0f;
    bool requestMade_ = false;
};
