// Figures: the party's four kinds, the guard, citizens, the king, the crowd
// and the HUD's party icons. Each kind has its own silhouette (the gob's
// long ears, the lep's tall hat and beard, the golem's square bulk, the
// monkey's round ears and curled tail); the guard's helmet and spear, the
// citizen's dress and the king's crown and cape set them apart from the
// party.
//
// Figures are drawn in a 32 x 32 space (scaled to the frame), standing on
// the line y = 30. Facing down shows the face, up the back of the head,
// right a profile (left is right mirrored). The four frames of an idle sheet
// bob and lift a foot in turn and blink in frame 2; "alone" waits, seated
// with a thought bubble. A citizen may also be seen from straight above
// ("above"), for one that level content turns.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Resgen_Looks.h"
#include "Resgen_Text.h"

namespace Resgen {

namespace {

constexpr float kSide = 32;
const Rgba kEyeWhite = {255, 255, 255, 255};
const Rgba kPupil = {25, 22, 30, 255};
const Rgba kSkin = {241, 194, 125, 255};
const Rgba kBoots = {78, 52, 46, 255};
const Rgba kSteel = {176, 184, 190, 255};
const Rgba kGold = {255, 193, 7, 255};

enum class Facing { Down, Up, Right, Left, Alone };

Facing FacingOf(const std::string& variant) {
    if (variant == "up") return Facing::Up;
    if (variant == "left") return Facing::Left;
    if (variant == "right") return Facing::Right;
    if (variant == "alone") return Facing::Alone;
    return Facing::Down;
}

// How a frame of an idle sheet moves: the body lowered by `bob`, the left
// (-1) or right (+1) foot lifted, the eyes shut.
struct Pose {
    float bob;
    int lift;
    bool blink;
};
Pose PoseOf(int frame) {
    switch (frame % 4) {
        case 1: return {1.0f, -1, false};
        case 2: return {0.0f, 0, true};
        case 3: return {1.0f, 1, false};
        default: return {0.0f, 0, false};
    }
}

// What a kind's drawing gets: the canvas in figure space, the pose, the
// kind's colour and whether it is seen in profile (facing +x) or from the
// back.
struct Body {
    Canvas& c;
    Pose pose;
    Rgba colour;
    Facing facing;
    bool Profile() const { return facing == Facing::Right || facing == Facing::Left; }
    bool Back() const { return facing == Facing::Up; }
    float Y(float y) const { return y + pose.bob; }
};

void Eye(Canvas& c, float x, float y, float r, float lookX, float lookY, bool shut) {
    if (shut) {
        c.Stroke(Shape::Segment({x - r, y + 0.3f}, {x + r, y + 0.3f}), 1.0f, kPupil);
        return;
    }
    c.Outlined(Shape::Ellipse(x, y, r, r * 1.15f), kEyeWhite, kPupil, 0.8f);
    c.Fill(Shape::Circle({x + lookX * r * 0.4f, y + lookY * r * 0.35f}, r * 0.55f), kPupil);
}

// Two feet on the ground line, the lifted one raised.
void Feet(const Body& b, float left, float right, const Rgba& colour, float rx = 3.0f) {
    for (const float side : {-1.0f, 1.0f}) {
        const float lift = b.pose.lift == static_cast<int>(side) ? 1.8f : 0.0f;
        const float x = side < 0 ? left : right;
        Solid(b.c, Shape::Ellipse(x, 29.2f - lift, rx, 1.9f), colour, 0.8f);
    }
}

void FeetFor(const Body& b, const Rgba& colour, float spread = 4.0f) {
    if (b.Profile())
        Feet(b, 13.5f, 19.5f, colour);
    else
        Feet(b, 16 - spread, 16 + spread, colour);
}

// ---------------------------------------------------------------- the gob

void Gob(const Body& b) {
    const Rgba skin = b.colour, tunic = {141, 110, 99, 255};
    Canvas& c = b.c;
    GroundShadow(c, 16, 30, 9, 2.2f);
    FeetFor(b, kBoots);
    const float x = b.Profile() ? 1.0f : 0.0f;
    Solid(c, Shape::RoundRect(10 + x, b.Y(18), 12 - 2 * x, 10, 4), tunic);
    c.Fill(Shape::Rect(10.5f + x, b.Y(23), 11 - 2 * x, 1.6f), Shade(tunic, -0.5f));
    if (b.Profile()) {
        // One long ear swept back behind the head.
        Solid(c, Shape::Polygon({{12, b.Y(8)}, {2, b.Y(4)}, {11, b.Y(14)}}), skin);
        Solid(c, Shape::Ellipse(16.5f, b.Y(11), 7.5f, 7), skin);
        Solid(c, Shape::Ellipse(24, b.Y(12.5f), 2.4f, 2), skin, 0.8f);  // the nose
        Eye(c, 20, b.Y(10), 2.2f, 1, 0.2f, b.pose.blink);
        c.Stroke(Shape::Segment({20, b.Y(15.3f)}, {23, b.Y(15)}), 0.9f, InkOf(skin));
        Solid(c, Shape::Ellipse(16, b.Y(21.5f), 2.3f, 3.4f), skin, 0.8f);  // the arm
        return;
    }
    for (const float side : {-1.0f, 1.0f}) {
        Solid(c, Shape::Polygon({{16 + side * 6, b.Y(8.5f)}, {16 + side * 15, b.Y(4.5f)}, {16 + side * 7, b.Y(14)}}),
              skin);
        c.Fill(
            Shape::Polygon({{16 + side * 7.5f, b.Y(9)}, {16 + side * 12.5f, b.Y(6.2f)}, {16 + side * 7.8f, b.Y(12)}}),
            Shade(skin, -0.25f));
        Solid(c, Shape::Ellipse(16 + side * 7, b.Y(21.5f), 2.2f, 3.3f), skin, 0.8f);
    }
    Solid(c, Shape::Ellipse(16, b.Y(11), 8, 7), skin);
    if (b.Back()) {
        c.Fill(Shape::Ellipse(16, b.Y(8.5f), 4.5f, 3), Shade(skin, -0.2f));
        return;
    }
    Eye(c, 12.6f, b.Y(10.3f), 2.3f, 0, 0.6f, b.pose.blink);
    Eye(c, 19.4f, b.Y(10.3f), 2.3f, 0, 0.6f, b.pose.blink);
    c.Stroke(Shape::Arc({16, b.Y(12.2f)}, 3.2f, 0.5f, kPi - 0.5f), 0.9f, InkOf(skin));
    c.Fill(Shape::Polygon({{17.2f, b.Y(14.9f)}, {18.6f, b.Y(14.6f)}, {18, b.Y(16.2f)}}), kEyeWhite);
}

// ---------------------------------------------------------------- the lep

void Lep(const Body& b) {
    const Rgba coat = b.colour, hat = {27, 94, 32, 255}, beard = {230, 81, 0, 255};
    Canvas& c = b.c;
    GroundShadow(c, 16, 30, 8.5f, 2.2f);
    FeetFor(b, {33, 33, 33, 255});
    const float x = b.Profile() ? 1.0f : 0.0f;
    Solid(c, Shape::RoundRect(9.5f + x, b.Y(17.5f), 13 - 2 * x, 10.5f, 4), coat);
    c.Fill(Shape::Rect(10 + x, b.Y(23), 12 - 2 * x, 1.8f), {33, 33, 33, 255});
    c.Fill(Shape::Rect(15 + x, b.Y(22.6f), 2.6f, 2.6f), kGold);
    const float hx = b.Profile() ? 1.5f : 0.0f;  // head and hat forward in profile
    if (!b.Profile())
        for (const float side : {-1.0f, 1.0f})
            Solid(c, Shape::Ellipse(16 + side * 7.2f, b.Y(21), 2.2f, 3.4f), coat, 0.8f);
    Solid(c, Shape::Ellipse(16 + hx, b.Y(12.5f), 6.5f, 5.5f), kSkin);
    if (b.Back()) {
        c.Fill(Shape::Ellipse(16, b.Y(13.5f), 6, 4.5f), beard);  // the hair at the back
    } else if (b.Profile()) {
        Solid(c, Shape::Polygon({{17, b.Y(13.5f)}, {24, b.Y(13)}, {22.5f, b.Y(18.5f)}, {18, b.Y(19.5f)}}), beard, 0.8f);
        Solid(c, Shape::Ellipse(23.4f, b.Y(12.4f), 1.6f, 1.5f), Shade(kSkin, -0.1f), 0.7f);
        Eye(c, 20, b.Y(11), 1.6f, 1, 0.2f, b.pose.blink);
        Solid(c, Shape::Ellipse(16, b.Y(21), 2.3f, 3.3f), coat, 0.8f);
    } else {
        Solid(c,
              Shape::Polygon({{9.8f, b.Y(13)}, {22.2f, b.Y(13)}, {20, b.Y(19.5f)}, {16, b.Y(20.5f)}, {12, b.Y(19.5f)}}),
              beard, 0.8f);
        c.Fill(Shape::Ellipse(16, b.Y(14.6f), 2.6f, 1.2f), kSkin);  // the mouth's gap in the beard
        Eye(c, 13.5f, b.Y(11.3f), 1.6f, 0, 0.6f, b.pose.blink);
        Eye(c, 18.5f, b.Y(11.3f), 1.6f, 0, 0.6f, b.pose.blink);
    }
    // The tall hat: brim, crown, band and buckle.
    Solid(c, Shape::RoundRect(7.5f + hx, b.Y(6.8f), 17, 2.8f, 1.2f), hat);
    Solid(c, Shape::RoundRect(10.5f + hx, b.Y(0.6f), 11, 7, 1.5f), hat);
    c.Fill(Shape::Rect(10.9f + hx, b.Y(4.4f), 10.2f, 2), {20, 20, 20, 255});
    if (!b.Back())
        c.Stroke(Shape::Rect(14.6f + hx + (b.Profile() ? 3 : 0), b.Y(4.2f), 2.8f, 2.4f), 0.9f, kGold, Join::Miter);
}

// ---------------------------------------------------------------- the golem

void Golem(const Body& b) {
    const Rgba stone = b.colour, glow = {100, 255, 218, 255}, moss = {104, 159, 56, 255};
    Canvas& c = b.c;
    GroundShadow(c, 16, 30, 12, 2.4f);
    const Rgba legs = Shade(stone, -0.25f);
    const float lift = 1.6f;
    const auto leg = [&](float x, int side) {
        Solid(c, Shape::RoundRect(x, 24 - (b.pose.lift == side ? lift : 0), 6, 6, 1.5f), legs);
    };
    const float bob = b.pose.bob * 0.6f;  // heavy: it barely bobs
    if (b.Profile()) {
        leg(10, -1), leg(17, 1);
        Solid(c, Shape::RoundRect(7, 8.5f + bob, 18, 17, 4), stone);
        Solid(c, Shape::RoundRect(14, 2.5f + bob, 11, 9, 2.5f), stone);
        c.Fill(Shape::Rect(21, 5.8f + bob, 2.6f, b.pose.blink ? 0.8f : 1.8f), glow);
        Solid(c, Shape::RoundRect(12, 12 + bob, 6, 13, 2.5f), Shade(stone, 0.1f));  // the near arm
        c.Stroke(Shape::Polyline({{9, 14 + bob}, {11, 17 + bob}, {10, 20 + bob}}), 0.8f, InkOf(stone));
        return;
    }
    leg(8.5f, -1), leg(17.5f, 1);
    for (const float side : {-1.0f, 1.0f})
        Solid(c, Shape::RoundRect(16 + side * 12.5f - 3, 11.5f + bob, 6, 13, 2.5f), Shade(stone, 0.05f));
    Solid(c, Shape::RoundRect(5.5f, 8.5f + bob, 21, 17, 4), stone);
    Solid(c, Shape::RoundRect(10, 2.5f + bob, 12, 9, 2.5f), stone);
    // Cracks and a patch of moss on the stone.
    c.Stroke(Shape::Polyline({{9, 13 + bob}, {11.5f, 16 + bob}, {10.5f, 19 + bob}}), 0.8f, InkOf(stone));
    c.Stroke(Shape::Polyline({{22, 18 + bob}, {20, 21 + bob}, {21.5f, 23.5f + bob}}), 0.8f, InkOf(stone));
    c.Fill(Shape::Ellipse(b.Back() ? 19 : 12, 23 + bob, 3, 1.4f), moss);
    if (b.Back()) {
        c.Stroke(Shape::Segment({16, 9 + bob}, {16, 24 + bob}), 0.8f, InkOf(stone));
        return;
    }
    const float eyeHeight = b.pose.blink ? 0.8f : 1.8f;
    c.Fill(Shape::Rect(12, 5.8f + bob, 3, eyeHeight), glow);
    c.Fill(Shape::Rect(17, 5.8f + bob, 3, eyeHeight), glow);
}

// ---------------------------------------------------------------- the monkey

void Tail(Canvas& c, const Rgba& fur, std::vector<Point> points) {
    Shape tail;
    tail.MoveTo(points[0]).CurveTo(points[1], points[2], points[3]);
    c.Stroke(tail, 3.2f, InkOf(fur));
    c.Stroke(tail, 1.8f, fur);
}

void Monkey(const Body& b) {
    const Rgba fur = b.colour, face = {240, 201, 160, 255};
    Canvas& c = b.c;
    GroundShadow(c, 16, 30, 8.5f, 2.2f);
    if (b.Profile()) {
        Tail(c, fur, {{11, b.Y(24)}, {3, b.Y(26)}, {1.5f, b.Y(16)}, {6, b.Y(15)}});
    } else if (b.Back()) {
        Tail(c, fur, {{16, b.Y(26)}, {17, b.Y(33)}, {27, b.Y(28)}, {25, b.Y(20)}});
    } else {
        Tail(c, fur, {{20, b.Y(25)}, {29, b.Y(27)}, {30, b.Y(17)}, {26, b.Y(16)}});
    }
    FeetFor(b, Shade(fur, -0.3f), 3.5f);
    const float hx = b.Profile() ? 1.5f : 0.0f;
    Solid(c, Shape::Ellipse(16, b.Y(22), 6, 6), fur);
    if (!b.Back()) c.Fill(Shape::Ellipse(16 + hx, b.Y(23), 3.5f, 4), face);
    if (!b.Profile())
        for (const float side : {-1.0f, 1.0f}) Solid(c, Shape::Ellipse(16 + side * 6.8f, b.Y(21), 2, 4.6f), fur, 0.8f);
    if (b.Profile()) {
        Solid(c, Shape::Circle({10.5f, b.Y(10)}, 3.3f), fur);
        c.Fill(Shape::Circle({10.5f, b.Y(10)}, 1.8f), face);
        Solid(c, Shape::Ellipse(17 + hx, b.Y(11), 6.8f, 6.3f), fur);
        Solid(c, Shape::Ellipse(22.5f, b.Y(13), 3.8f, 3), face, 0.8f);
        c.Fill(Shape::Ellipse(19.5f, b.Y(10), 3, 2.8f), face);
        Eye(c, 20.2f, b.Y(10), 1.7f, 1, 0.2f, b.pose.blink);
        c.Fill(Shape::Circle({25.3f, b.Y(12.3f)}, 0.6f), kPupil);
        Solid(c, Shape::Ellipse(16.5f, b.Y(21.5f), 2, 4.2f), fur, 0.8f);
        return;
    }
    for (const float side : {-1.0f, 1.0f}) {
        Solid(c, Shape::Circle({16 + side * 8.8f, b.Y(11)}, 3.3f), fur);
        c.Fill(Shape::Circle({16 + side * 8.8f, b.Y(11)}, 1.8f), face);
    }
    Solid(c, Shape::Ellipse(16, b.Y(11), 7, 6.5f), fur);
    if (b.Back()) return;
    c.Fill(Shape::Circle({13.4f, b.Y(10.4f)}, 2.8f), face);
    c.Fill(Shape::Circle({18.6f, b.Y(10.4f)}, 2.8f), face);
    c.Fill(Shape::Ellipse(16, b.Y(13.8f), 4.4f, 3), face);
    Eye(c, 13.5f, b.Y(10.3f), 1.7f, 0, 0.6f, b.pose.blink);
    Eye(c, 18.5f, b.Y(10.3f), 1.7f, 0, 0.6f, b.pose.blink);
    c.Fill(Shape::Circle({15.2f, b.Y(13)}, 0.5f), kPupil);
    c.Fill(Shape::Circle({16.8f, b.Y(13)}, 0.5f), kPupil);
    c.Stroke(Shape::Arc({16, b.Y(13.4f)}, 2.2f, 0.6f, kPi - 0.6f), 0.8f, InkOf(face));
}

// ---------------------------------------------------------------- others

// The guard: a steel helmet with a plume, a spear held upright before it.
void Guard(const Body& b) {
    const Rgba tunic = b.colour, spear = {121, 85, 72, 255};
    Canvas& c = b.c;
    GroundShadow(c, 16, 30, 8.5f, 2.2f);
    FeetFor(b, {55, 40, 35, 255});
    c.Stroke(Shape::Segment({24, b.Y(4)}, {24, 30}), 2.4f, InkOf(spear), Join::Round, Cap::Butt);
    c.Stroke(Shape::Segment({24, b.Y(4)}, {24, 30}), 1.2f, spear, Join::Round, Cap::Butt);
    Solid(c, Shape::Polygon({{24, b.Y(0.3f)}, {26, b.Y(5)}, {24, b.Y(6)}, {22, b.Y(5)}}), kSteel, 0.8f);
    Solid(c, Shape::RoundRect(10.5f, b.Y(16), 12, 11.5f, 3), tunic);
    Solid(c, Shape::RoundRect(12, b.Y(17), 9, 6, 2), kSteel, 0.8f);  // the breastplate
    c.Fill(Shape::Rect(11, b.Y(23.5f), 11, 1.6f), {55, 40, 35, 255});
    Solid(c, Shape::Ellipse(17, b.Y(11.2f), 5.6f, 5.3f), kSkin);
    // Helmet: a dome with a rim and a nose guard, a plume on top.
    Solid(c, Shape::Ellipse(14.5f, b.Y(3.8f), 4.5f, 2.2f), Shade(tunic, 0.15f), 0.8f);
    Shape dome = Shape::Arc({17, b.Y(10)}, 6.2f, kPi, 2 * kPi);
    dome.Close();
    Solid(c, dome, kSteel);
    Solid(c, Shape::RoundRect(10, b.Y(9), 14, 2, 1), Shade(kSteel, -0.1f), 0.8f);
    c.Fill(Shape::Rect(20.6f, b.Y(9.5f), 1.4f, 3.6f), Shade(kSteel, -0.2f));
    Eye(c, 19.2f, b.Y(12.8f), 2.1f, 1, 0.1f, b.pose.blink);
    c.Stroke(Shape::Segment({17.6f, b.Y(11.2f)}, {20.8f, b.Y(11.7f)}), 0.9f, kPupil);  // a frown
    Solid(c, Shape::Ellipse(22.5f, b.Y(19.5f), 2.4f, 2.2f), kSkin, 0.8f);              // the hand on the spear
}

void Citizen(const Body& b) {
    const Rgba dress = b.colour, hair = {109, 76, 65, 255}, apron = {245, 240, 230, 255};
    Canvas& c = b.c;
    GroundShadow(c, 16, 30, 8.5f, 2.2f);
    FeetFor(b, {93, 64, 55, 255}, 3.5f);
    Solid(c, Shape::Polygon({{11.5f, b.Y(17.5f)}, {20.5f, b.Y(17.5f)}, {24, b.Y(28)}, {8, b.Y(28)}}), dress);
    if (!b.Back())
        Solid(c, Shape::Polygon({{13.5f, b.Y(20)}, {18.5f, b.Y(20)}, {19.5f, b.Y(27)}, {12.5f, b.Y(27)}}), apron, 0.7f);
    for (const float side : {-1.0f, 1.0f}) Solid(c, Shape::Ellipse(16 + side * 6, b.Y(20.5f), 1.8f, 3.2f), kSkin, 0.8f);
    Solid(c, Shape::Ellipse(16, b.Y(11.5f), 5.6f, 5.3f), kSkin);
    Shape hairTop = Shape::Arc({16, b.Y(11)}, 5.8f, kPi, 2 * kPi);
    hairTop.Close();
    Solid(c, hairTop, hair, 0.8f);
    Solid(c, Shape::Circle({16, b.Y(4.8f)}, 2.4f), hair, 0.8f);  // a bun
    if (b.Back()) {
        c.Fill(Shape::Ellipse(16, b.Y(13), 5.4f, 3.5f), hair);
        return;
    }
    c.Fill(Shape::Circle({14, b.Y(12)}, 0.9f), kPupil);
    c.Fill(Shape::Circle({18, b.Y(12)}, 0.9f), kPupil);
    c.Stroke(Shape::Arc({16, b.Y(13.2f)}, 1.8f, 0.5f, kPi - 0.5f), 0.8f, InkOf(kSkin));
    c.Fill(Shape::Circle({12.6f, b.Y(13.6f)}, 1), WithAlpha(dress, 160));
    c.Fill(Shape::Circle({19.4f, b.Y(13.6f)}, 1), WithAlpha(dress, 160));
}

// A citizen seen from straight above, facing the frame's bottom: the hair
// and bun on top of the head, the face's front edge, the shoulders and
// hands, the round skirt and the toes under its hem. Level content turns
// some of them a quarter turn to face a tableau; seen from above, a turned
// one still stands.
void CitizenFromAbove(const LookFrame& f) {
    const Rgba dress = f.colour, hair = {109, 76, 65, 255}, apron = {245, 240, 230, 255};
    Canvas& c = f.canvas;
    Canvas::Saved saved(c);
    c.Scale(f.w / kSide, f.h / kSide);
    GroundShadow(c, 16.5f, 17.5f, 11, 10);
    for (const float side : {-1.0f, 1.0f}) Solid(c, Shape::Ellipse(16 + side * 3.6f, 26, 2.3f, 2.6f), kBoots, 0.8f);
    Solid(c, Shape::Ellipse(16, 18, 9.5f, 7.8f), dress);                    // the skirt
    Solid(c, Shape::Ellipse(16, 22.6f, 4.6f, 2.4f), apron, 0.7f);           // the apron's front
    Solid(c, Shape::Ellipse(16, 15.8f, 8.6f, 4.6f), Shade(dress, -0.12f));  // the shoulders
    for (const float side : {-1.0f, 1.0f}) Solid(c, Shape::Ellipse(16 + side * 8.6f, 19, 2, 2.6f), kSkin, 0.8f);
    Solid(c, Shape::Circle({16, 16.4f}, 5.7f), kSkin);            // the face's front edge shows below the hair
    Solid(c, Shape::Ellipse(16, 14.8f, 5.9f, 5.3f), hair, 0.8f);  // the hair, parted toward the back
    c.Stroke(Shape::Segment({16, 10.2f}, {16, 17.5f}), 0.7f, Shade(hair, -0.3f));
    Solid(c, Shape::Circle({16, 9.2f}, 2.5f), Shade(hair, 0.1f), 0.8f);  // the bun
    c.Fill(Shape::Ellipse(16, 21.4f, 0.9f, 0.7f), Shade(kSkin, -0.2f));  // the nose
}

// The king: a gob in a red cape, a gold crown on his head.
void King(const Body& b) {
    const Rgba cape = {183, 28, 28, 255}, ermine = {250, 246, 238, 255};
    Solid(b.c, Shape::Polygon({{10, b.Y(16)}, {22, b.Y(16)}, {26, 29}, {6, 29}}), cape);
    b.c.Fill(Shape::Rect(6.6f, 27, 18.8f, 1.6f), ermine);
    Gob(b);
    Solid(b.c,
          Shape::Polygon({{10.5f, b.Y(5.5f)},
                          {10.5f, b.Y(0.8f)},
                          {13.2f, b.Y(3.2f)},
                          {16, b.Y(0.3f)},
                          {18.8f, b.Y(3.2f)},
                          {21.5f, b.Y(0.8f)},
                          {21.5f, b.Y(5.5f)}}),
          kGold, 0.8f);
    b.c.Fill(Shape::Circle({16, b.Y(3.9f)}, 0.9f), {211, 47, 47, 255});
}

using KindDrawing = void (*)(const Body&);

KindDrawing KindOf(const std::string& look) {
    if (look == "gob") return Gob;
    if (look == "lep") return Lep;
    if (look == "golem") return Golem;
    if (look == "monkey") return Monkey;
    if (look == "guard") return Guard;
    if (look == "citizen") return Citizen;
    if (look == "king") return King;
    return nullptr;
}

// One figure in the frame's 32 x 32 space; a profile facing left is the
// one facing right mirrored.
void DrawKind(Canvas& c, float w, float h, KindDrawing draw, Facing facing, const Rgba& colour, int frame) {
    Canvas::Saved saved(c);
    c.Scale(w / kSide, h / kSide);
    if (facing == Facing::Left) {
        c.Translate(kSide, 0);
        c.Scale(-1, 1);
    }
    draw(Body{c, PoseOf(frame), colour, facing == Facing::Left ? Facing::Right : facing});
}

// Waiting to join the party: seated a little lower, a thought bubble of
// three dots over its head.
void Alone(Canvas& c, float w, float h, KindDrawing draw, const Rgba& colour) {
    {
        Canvas::Saved saved(c);
        c.Scale(w / kSide, h / kSide);
        c.Translate(1, 6.5f);
        c.Scale(0.8f, 0.8f);
        draw(Body{c, {0.0f, 0, true}, colour, Facing::Down});
    }
    Canvas::Saved saved(c);
    c.Scale(w / kSide, h / kSide);
    Solid(c, Shape::Circle({21.5f, 9}, 1.1f), kEyeWhite, 0.7f);
    Solid(c, Shape::RoundRect(20, 0.8f, 11.5f, 6.5f, 3.2f), kEyeWhite, 0.8f);
    for (int k = 0; k < 3; ++k) c.Fill(Shape::Circle({22.6f + 3.2f * k, 4.1f}, 0.95f), kPupil);
}

// A cheering crowd: five citizens in two rows, their arms up in turn, under
// a shower of confetti. No words: the ending shows the sheet mirrored too.
void Crowd(const LookFrame& f) {
    const Rgba confetti[] = {{229, 57, 53, 255}, {253, 216, 53, 255}, {67, 160, 71, 255}, {30, 136, 229, 255}};
    for (int k = 0; k < 14; ++k) {
        const float x = f.w * (0.06f + 0.88f * static_cast<float>((k * 37 + f.frame * 11) % 100) / 100),
                    y = f.h * (0.04f + 0.26f * static_cast<float>((k * 53 + f.frame * 29) % 100) / 100);
        Canvas::Saved saved(f.canvas);
        f.canvas.Translate(x, y);
        f.canvas.Rotate(0.6f * static_cast<float>((k + f.frame) % 5));
        f.canvas.Fill(Shape::Rect(-1.6f, -0.9f, 3.2f, 1.8f), confetti[k % 4]);
    }
    const Rgba tints[] = {
        f.colour, {144, 202, 249, 255}, {255, 224, 130, 255}, {206, 147, 216, 255}, {165, 214, 167, 255}};
    struct Place {
        float x, y;
    };
    const Place places[] = {{0.02f, 0.36f}, {0.34f, 0.33f}, {0.66f, 0.36f}, {0.18f, 0.62f}, {0.5f, 0.62f}};
    for (int k = 0; k < 5; ++k) {
        Canvas::Saved saved(f.canvas);
        const float side = f.w * 0.34f;
        f.canvas.Translate(f.w * places[k].x, f.h * places[k].y);
        const bool up = (f.frame + k) % 2 == 0;
        f.canvas.Scale(side / kSide, side / kSide);
        Body body{f.canvas, {up ? 0.0f : 1.0f, 0, false}, tints[k], Facing::Down};
        for (const float s : {-1.0f, 1.0f})  // raised arms behind the head
            if (up) Solid(f.canvas, Shape::Ellipse(16 + s * 8, 9, 1.8f, 4.5f), kSkin, 0.8f);
        Citizen(body);
    }
}

// The HUD's party icons: each kind's face on a slot of its colour.
void Icons(const LookFrame& f) {
    const std::vector<std::string_view> kinds = gen::Split(f.variant, ",");
    const std::string kind(kinds[static_cast<std::size_t>(f.frame) % kinds.size()]);
    const KindDrawing draw = KindOf(kind);
    if (!draw) throw Error("icons: unknown kind \"" + kind + "\"");
    Solid(f.canvas, Shape::RoundRect(1, 1, f.w - 2, f.h - 2, 6), Shade(f.colour, -0.55f), 1.5f);
    f.canvas.Stroke(Shape::RoundRect(3, 3, f.w - 6, f.h - 6, 4.5f), 1.5f, f.colour);
    Canvas::Saved saved(f.canvas);
    f.canvas.Clip(Shape::RoundRect(3, 3, f.w - 6, f.h - 6, 4.5f));
    const float side = f.h * 1.25f;  // the head and shoulders fill the slot
    f.canvas.Translate((f.w - side) / 2, 2);
    DrawKind(f.canvas, side, side, draw, Facing::Down, f.colour, 0);
}

}  // namespace

bool DrawFigureLook(const std::string& look, const LookFrame& f) {
    if (look == "crowd") {
        Crowd(f);
        return true;
    }
    if (look == "icons") {
        Icons(f);
        return true;
    }
    if (look == "citizen" && f.variant == "above") {
        CitizenFromAbove(f);
        return true;
    }
    const KindDrawing draw = KindOf(look);
    if (!draw) return false;
    const Facing facing = FacingOf(f.variant);
    if (facing == Facing::Alone)
        Alone(f.canvas, f.w, f.h, draw, f.colour);
    else
        DrawKind(f.canvas, f.w, f.h, draw, facing, f.colour, f.frame);
    return true;
}

}  // namespace Resgen
