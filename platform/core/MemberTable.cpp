/*
 * Follows the chain of tables from a class towards its root base, so the nearest declaration of a
 * name wins.
 */
#include "platform/core/MemberTable.h"

#include <set>

namespace platform {

const MemberTable::Member* MemberTable::find(std::string_view name) const {
    for (const MemberTable* table = this; table; table = table->base_) {
        const auto it = table->members_.find(name);
        if (it != table->members_.end()) return &it->second;
    }
    return nullptr;
}

std::vector<std::string> MemberTable::names() const {
    std::vector<std::string> result;
    // Redeclared names are dropped here: an overridden member keeps the derived class's place in
    // the list.
    std::set<std::string, std::less<>> seen;
    for (const MemberTable* table = this; table; table = table->base_)
        for (const auto& [name, member] : table->members_)
            if (seen.insert(name).second) result.push_back(name);
    return result;
}

}  // namespace platform
