#pragma once
// Layer collision files: the static collision shapes of one layer of one
// level, as text ("\Resources\Layers Collisions\level<N>_layer<K>.txt").
//
//   segs 2
//   0,0,100,0,0,7
//   100,0,100,100,1.9,8
//   circles 1
//   50,50,10,0,9
//
// A label word (any text) and a count of segment records, each
// x1 s y1 s x2 s y2 s z s userId; then a label and a count of circle
// records, each x s y s radius s z s userId. Whitespace (line breaks
// included) may stand before every field but a separator, so the line
// structure does not matter. A separator `s` is one character that is not
// whitespace; the numbers are decimal floats ("C" notation), userId an
// unsigned 32-bit decimal. z is truncated toward zero to an int32 (wrapping
// outside its range) whose low 8 bits are the shape's z byte: 1.9 gives 1,
// -1 gives 255, 256 gives 0. A count of 0 or less means no records.
//
// Reading stops at the first field that does not read (a missing or
// damaged file, a truncated record, a number that is not finite); the
// shapes of the records read before it stay. A circle record with a
// negative radius is skipped.
#include <cstdint>
#include <string_view>

#include "Math_Vector2D.h"

namespace Orvane {

// Receives the shapes of a layer collision file in file order; returning
// false stops the reading.
class LayerCollisionSink {
public:
    virtual ~LayerCollisionSink() = default;
    virtual bool AddSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId) = 0;
    virtual bool AddCircle(const Math::Vector2D& center, float radius, uint8_t z, uint32_t userId) = 0;
};

// Reads the text of a layer collision file into the sink.
void ReadLayerCollisionText(std::string_view text, LayerCollisionSink& sink);

}  // namespace Orvane
