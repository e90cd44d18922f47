#pragma once
// The framework's names for the engine's object handles (Core_ObjectHandle.h):
// game objects, layers, levels and viewports take one in every constructor.
#include "Core_ObjectHandle.h"

namespace Orvane {

using Core::HandleOfWord;
using Core::ObjectHandles;
using Core::PushHandle;
using Core::ResolveHandle;

}  // namespace Orvane
