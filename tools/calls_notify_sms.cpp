// sms APIKEY ALIAS PHONE MESSAGE
#include "host.h"

namespace tb = tallowbrindsey;

namespace tbhost {

void AddSmsCalls(CallTable& calls) {
    calls["sms"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 5) return "sms takes APIKEY ALIAS PHONE MESSAGE";
        host.Print(tb::SendSMSSpooler(tb::MakeSmsRequest(args[1], args[2], args[3], args[4])));
        return std::nullopt;
    };
}

}  // namespace tbhost
