// The name look-up of the current level behind FindObject<T>.
#include "Ambleroot_FindObject.h"

#include <vector>

#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"

namespace Ambleroot {

Orvane::GameObject* FindFirstObject(const std::string& name, bool (*accept)(Orvane::GameObject*)) {
    Orvane::GameServices* services = Orvane::GetServices();
    const Orvane::Level* level = services ? services->GetCurrentLevel() : nullptr;
    if (!level) return nullptr;
    // Game code runs on the main thread only; a look-up never re-enters.
    static std::vector<Orvane::GameObject*> named;
    for (int32_t i = 0; i < level->GetLayersCount(); ++i) {
        const Orvane::Layer* layer = level->GetLayer(i);
        if (!layer) continue;
        layer->GetGameObjectsByName(name, named);
        for (Orvane::GameObject* object : named) {
            if (object && accept(object)) return object;
        }
    }
    return nullptr;
}

}  // namespace Ambleroot
