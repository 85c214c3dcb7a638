// The error manager (ERRORCLASS): the registry of the procedure names of
// the windows that are open. The library builds one of its own at start-up;
// a host may hand over its own through the initialisation export.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tallowbrindsey/export.h"

namespace tallowbrindsey {

class TALLOWBRINDSEY_API ErrorManager {
public:
    virtual ~ErrorManager() = default;

    // Adds (add = true) or removes one entry of the procedure name.
    virtual void RegisterProcedureName(const std::string& name, bool add);

    // The names registered now, oldest first.
    std::vector<std::string> ProcedureNames() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

using ERRORCLASS = ErrorManager;

}  // namespace tallowbrindsey
