#pragma once
// class_FPSText: a text object that shows the measured frame rate, cut to 5
// characters ("60.00", "9.500", "123.4"; an infinite rate stays "inf"). It
// hides itself at its start and still rewrites its text every frame. The
// rate is for display only: no game logic reads it.
//
// Saved, network and script forms are Orvane::Text's.
#include <cstdint>
#include <string>

#include "Orvane_Text.h"

class class_FPSText : public Orvane::Text {
public:
    // The class registry's: empty text and font.
    class_FPSText() = default;
    class_FPSText(const std::string& text, const std::string& fontPath) : Orvane::Text(text, fontPath) {}
    class_FPSText(const class_FPSText& source) = default;

    class_FPSText* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_FPSText)); }

    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
};

namespace Ambleroot {

// The text of a frame rate: Core::DoubleToString's first 5 characters, or
// all of a shorter text (never padded).
std::string FormatFrameRate(double fps);

}  // namespace Ambleroot
