// init [INIFILE], terminate
#include "host.h"

namespace tb = tallowbrindsey;

namespace tbhost {

void AddApiCalls(CallTable& calls) {
    calls["init"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() > 2) return "init takes at most one INI file";
        host.error_manager = std::make_unique<tb::ErrorManager>();
        if (args.size() == 2) host.ini_manager = std::make_unique<tb::IniManager>(args[1]);
        tb::TallowbrindseyInit(host.error_manager.get(), host.ini_manager.get());
        return std::nullopt;
    };
    calls["terminate"] = [](Host&, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1) return "terminate takes no argument";
        tb::TallowbrindseyKill();
        return std::nullopt;
    };
}

}  // namespace tbhost
