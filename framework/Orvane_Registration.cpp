// The set of classes a peer may create.
#include "Orvane_Registration.h"

#include <set>

namespace Orvane {

namespace {

// Made on first use, so registrations may run in any order.
std::set<std::string>& NetworkCreatable() {
    static std::set<std::string> names;
    return names;
}

}  // namespace

NetworkCreatableRecord::NetworkCreatableRecord(const char* name) { NetworkCreatable().insert(name); }

bool IsNetworkCreatable(const std::string& name) { return NetworkCreatable().count(name) != 0; }

std::vector<std::string> GetNetworkCreatableNames() {
    return std::vector<std::string>(NetworkCreatable().begin(), NetworkCreatable().end());
}

}  // namespace Orvane
