// email FILE: the e-mail export; FILE is a JSON object naming the request's
// fields, for instance
//   {"ToAddress": "buyer@example.test", "SubjectText": "Receipt",
//    "TextBody": "Thank you.", "Attachments": "receipt.pdf"}
// Texts are UTF-8 in the file and go into the request as ISO-8859-1
// (characters beyond it become "?"); "Interactive" is a number or a boolean.
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "host.h"
#include "platform/text.h"

namespace tb = tallowbrindsey;

namespace tbhost {

namespace {

const std::map<std::string, std::string tb::EmailRequest::*> kTextFields{
    {"FromAddress", &tb::EmailRequest::from_address}, {"ToAddress", &tb::EmailRequest::to_address},
    {"SubjectText", &tb::EmailRequest::subject},      {"CcAddresses", &tb::EmailRequest::cc_addresses},
    {"BccAddresses", &tb::EmailRequest::bcc_addresses}, {"Attachments", &tb::EmailRequest::attachments},
    {"TextBody", &tb::EmailRequest::text_body},       {"HtmlBody", &tb::EmailRequest::html_body},
};

}  // namespace

void AddEmailCalls(CallTable& calls) {
    calls["email"] = [](Host& host, const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 2) return "email takes one request file";
        std::ifstream in(args[1]);
        if (!in) return "cannot read " + args[1];
        const nlohmann::json fields = nlohmann::json::parse(in, nullptr, false);
        if (!fields.is_object()) return args[1] + " does not hold a JSON object";
        tb::EmailRequest request;
        for (const auto& field : fields.items()) {
            if (field.key() == "Interactive") {
                if (field.value().is_boolean()) request.interactive = field.value().get<bool>() ? 1 : 0;
                else if (field.value().is_number_integer()) request.interactive = field.value().get<std::int32_t>();
                else return "Interactive must be a number or a boolean";
                continue;
            }
            const auto text = kTextFields.find(field.key());
            if (text == kTextFields.end()) return "unknown request field \"" + field.key() + "\"";
            if (!field.value().is_string()) return field.key() + " must be a text";
            request.*(text->second) = tb::text::Utf8ToLatin1(field.value().get<std::string>());
        }
        host.Print(tb::SendEmailSpooler(tb::LayOutEmailRequest(request)));
        return std::nullopt;
    };
}

}  // namespace tbhost
