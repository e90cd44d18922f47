#pragma once
// Orvane::Camera: the game object through which a level is seen and heard.
// Its node carries an engine camera (near plane 0.1, far plane 10000), so
// the view follows the object; a viewport names the camera it renders
// through. One camera at a time is the active listener: the level places
// the sound listener there every frame. The slot holds the camera's handle,
// so it never names a camera that is gone, and a camera's release empties
// it when it names that camera.
//
// Scripts see a camera through the "Camera" table: the object kinds'
// common block and SetFOV, GetFOV, UpdateFromKeyboard, MakeActiveListener,
// IsActiveListener and Clone.
//
// Saved form: the game object's record, then the released byte and the
// field of view (float; one that is not finite loads as 45). The active listener is not part of a camera's
// record; a saved game writes it with WriteActiveListener.
#include <cstdint>

#include "Engine_Camera.h"
#include "Orvane_GameObject.h"
#include "Orvane_ViewFrustum.h"

namespace Orvane {

class Level;

class Camera : public GameObject {
public:
    static constexpr float kNear = 0.1f;
    static constexpr float kFar = 10000.0f;
    // The class registry's field of view, and a saved one that is not finite.
    static constexpr float kDefaultFOV = 45.0f;

    // fov: vertical, degrees. The first camera made while the active
    // listener slot is empty becomes the active listener.
    explicit Camera(float fov);
    // The object part, a clone of the engine camera, the field of view and
    // the released flag.
    Camera(const Camera& source);
    ~Camera() override;

    void PushToScript(lua_State* state) override;  // "Camera"
    Camera* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Camera"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Camera)); }
    // Once: gives up the active-listener slot, then the object's release.
    void Release() override;

    void SetFOV(float degrees);
    float GetFOV() const { return fov_; }
    Engine::Camera* GetEngineCamera() const { return engineCamera_.Get(); }
    bool IsCameraReleased() const { return cameraReleased_; }

    void MakeActiveListener();
    bool IsActiveListener() const;
    // The active listener, or null.
    static Camera* GetActiveListener();
    // The active listener as an object reference of the file (saved games).
    static void WriteActiveListener(Core::File& file);
    // Reads it back and makes the object read (null, or not a camera: none)
    // the active listener. With a level, a camera outside its layers gives
    // none too (a saved game names the camera of its own level).
    static void ReadActiveListener(Core::File& file, const Level* level = nullptr);

    // The view frustum of the engine camera for a view of that size, from
    // the camera's last scene update.
    void ComputeFrustum(Orvane::ViewFrustum& frustum, int32_t width, int32_t height) const;

    // One free-flight step for debugging: the held keys of the local
    // keyboard move and turn one position and orientation shared by every
    // camera (Up/Down forward and back, Q/A up and down, Z/X left and
    // right, by 4; W/S pitch, Left/Right yaw, C/V roll, by 4 degrees; R back
    // to the origin), and the node's transform becomes translation x
    // rotation of the state before this step's turns. The object's own pose
    // is not changed; the next transform sync overwrites the node.
    void UpdateFromKeyboard();

private:
    Core::Ref<Engine::Camera> engineCamera_;
    float fov_ = kDefaultFOV;
    bool cameraReleased_ = false;
};

}  // namespace Orvane
