// ToDo: the empty registered class.
#include "Ambleroot_ToDo.h"

#include "Core_ClassRegistry.h"

namespace {
const char* const kClassName = "ToDo";
}  // namespace

CORE_REGISTER_CLASS(kClassName, []() { return new (CORE_HERE) ToDo(); })

ToDo* ToDo::Clone() const { return new (CORE_HERE) ToDo(); }

const char* ToDo::GetClassName() const { return kClassName; }
