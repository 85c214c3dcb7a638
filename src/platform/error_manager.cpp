#include "tallowbrindsey/error_manager.h"

#include <algorithm>

namespace tallowbrindsey {

void ErrorManager::RegisterProcedureName(const std::string& name, bool add) {
    std::lock_guard lock(mutex_);
    if (add) {
        names_.push_back(name);
        return;
    }
    // The newest entry goes first, so nested windows of one name unwind in order.
    const auto it = std::find(names_.rbegin(), names_.rend(), name);
    if (it != names_.rend()) names_.erase(std::next(it).base());
}

std::vector<std::string> ErrorManager::ProcedureNames() const {
    std::lock_guard lock(mutex_);
    return names_;
}

}  // namespace tallowbrindsey
