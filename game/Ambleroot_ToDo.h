#pragma once
// ToDo: an empty object that exists only as a class-registry entry ("ToDo");
// nothing in the game makes one. Scripts see it as a plain "Object".
#include "Core_Object.h"

class ToDo : public Core::Object {
public:
    ToDo* Clone() const override;
    const char* GetClassName() const override;
};
