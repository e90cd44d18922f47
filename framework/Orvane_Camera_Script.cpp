// The camera's free-flight step and its "Camera" script table (114
// entries): the kinds' common block with "AddManagedObject" last, then the
// camera's own six. A number argument must be a number (a script error
// otherwise); too few arguments make an entry do nothing.
#include "Internal_Keyboard.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Math_Matrix4x4.h"
#include "Math_Quaternion.h"
#include "Math_Vector3D.h"
#include "Orvane_Camera.h"
#include "Orvane_GameObject_Script.h"
#include "Orvane_GameServices.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"

namespace Orvane {

namespace {

// The free-flight state every camera shares.
Math::Vector3D g_flightPosition;
Math::Quaternion g_flightOrientation;

constexpr float kFlightStep = 4.0f;
constexpr float kFlightTurn = 4.0f;

// The unit direction that m gives the vector from the origin to point: origin is m applied to
// zero, so any translation in m drops out. With the identity, (0,0,-1) comes back as (0,0,-1).
Math::Vector3D Direction(const Math::Matrix4x4& m, const Math::Vector3D& origin, const Math::Vector3D& point) {
    Math::Vector3D moved;
    Math::Matrix4x4::TransformPoint(moved, m, point);
    Math::Vector3D direction = moved.Subtract(origin);
    direction.Normalize();
    return direction;
}

// orientation := orientation x rotation(axis, degrees), normalised.
void Turn(Math::Vector3D axis, float degrees) {
    Math::Quaternion rotation;
    Math::Quaternion::FromAxisAngle(rotation, axis, degrees);
    g_flightOrientation.MultiplyAssign(rotation);
    g_flightOrientation.Normalize();
}

}  // namespace

// Takes the three axes from the orientation as it stands before this step's turns; moves go along
// those axes, and the node gets that same pre-turn rotation, so a turn shows only from the next
// call while a move shows at once.
void Camera::UpdateFromKeyboard() {
    // Keeps the matrix below a pure rotation whatever the stored quaternion holds.
    g_flightOrientation.Normalize();
    Math::Matrix4x4 rotation;
    Math::Quaternion::ToMatrix(g_flightOrientation, rotation);
    Math::Vector3D origin;
    Math::Matrix4x4::TransformPoint(origin, rotation, Math::Vector3D());
    const Math::Vector3D forward = Direction(rotation, origin, Math::Vector3D(0.0f, 0.0f, -1.0f));
    const Math::Vector3D right = Direction(rotation, origin, Math::Vector3D(1.0f, 0.0f, 0.0f));
    const Math::Vector3D up = Direction(rotation, origin, Math::Vector3D(0.0f, 1.0f, 0.0f));

    GameServices* services = GetServices();
    Input::Keyboard* keyboard = services ? services->GetLocalKeyboard() : nullptr;
    // With no services or no keyboard nothing counts as held, and the step only writes the
    // unchanged state to the node.
    const auto held = [keyboard](int32_t key) { return keyboard && keyboard->IsPressed(key); };
    // Opposite keys held together cancel: Up and Down add +4 and -4 along forward, a net 0.
    if (held(Input::KeyUp)) g_flightPosition.AddAssign(forward.Scale(kFlightStep));
    if (held(Input::KeyDown)) g_flightPosition.AddAssign(forward.Scale(-kFlightStep));
    if (held(Input::KeyQ)) g_flightPosition.AddAssign(up.Scale(kFlightStep));
    if (held(Input::KeyA)) g_flightPosition.AddAssign(up.Scale(-kFlightStep));
    if (held(Input::KeyZ)) g_flightPosition.AddAssign(right.Scale(-kFlightStep));
    if (held(Input::KeyX)) g_flightPosition.AddAssign(right.Scale(kFlightStep));
    // Turns compose in this fixed order, each one post-multiplied and normalised in Turn, about
    // axes that were all taken before the first of them.
    if (held(Input::KeyW)) Turn(right, -kFlightTurn);
    if (held(Input::KeyS)) Turn(right, kFlightTurn);
    if (held(Input::KeyRight)) Turn(up, kFlightTurn);
    if (held(Input::KeyLeft)) Turn(up, -kFlightTurn);
    if (held(Input::KeyV)) Turn(forward, kFlightTurn);
    if (held(Input::KeyC)) Turn(forward, -kFlightTurn);
    // Comes after the moves and turns, so R wins over every key of the same step: position to
    // zero, orientation to a zero-degree turn.
    if (held(Input::KeyR)) {
        g_flightPosition = Math::Vector3D();
        Math::Vector3D axis(0.0f, 0.0f, -1.0f);
        Math::Quaternion::FromAxisAngle(g_flightOrientation, axis, 0.0f);
        g_flightOrientation.Normalize();
    }

    // Built from the position after this step and the rotation from before it.
    Math::Matrix4x4 translation;
    Math::Matrix4x4::MakeTranslation(translation, g_flightPosition.x, g_flightPosition.y, g_flightPosition.z);
    Math::Matrix4x4 transform;
    translation.Multiply(transform, rotation);
    GetNode()->SetTransformation(transform);
}

void Camera::PushToScript(lua_State* state) { PushHandle(state, GetHandle(), "Camera"); }

namespace {

using namespace ScriptArguments;
using Script::HasArguments;

// Each entry returns how many values it pushed for the script: 0 for the two actions.
int GetFOV(Camera& camera, lua_State* state) { return PushNumber(state, camera.GetFOV()); }

int UpdateFromKeyboard(Camera& camera, lua_State*) {
    camera.UpdateFromKeyboard();
    return 0;
}

int MakeActiveListener(Camera& camera, lua_State*) {
    camera.MakeActiveListener();
    return 0;
}

int IsActiveListener(Camera& camera, lua_State* state) { return PushBoolean(state, camera.IsActiveListener()); }

int Clone(Camera& camera, lua_State* state) { return ScriptClone(camera, state); }

std::vector<Script::Method> CameraMethods() {
    // The common block comes first, so the camera's six entries follow it.
    std::vector<Script::Method> methods = GetObjectMethodBlock(true);
    methods.push_back({"SetFOV", Script::Setter<&Camera::SetFOV>});
    methods.push_back({"GetFOV", Script::Call<&GetFOV>});
    methods.push_back({"UpdateFromKeyboard", Script::Call<&UpdateFromKeyboard>});
    methods.push_back({"MakeActiveListener", Script::Call<&MakeActiveListener>});
    methods.push_back({"IsActiveListener", Script::Call<&IsActiveListener>});
    methods.push_back({"Clone", Script::Call<&Clone>});
    return methods;
}

// Defined before kCameraTable in the same file, so it is built first; the table takes its data
// pointer and size.
const std::vector<Script::Method> kCameraMethods = CameraMethods();
const Script::MethodTable<Camera> kCameraTable("Camera", kCameraMethods.data(), kCameraMethods.size(),
                                               &ResolveHandle<Camera>);

}  // namespace

}  // namespace Orvane
