// What one call of SendComando hands its operation: the request, the name
// as the host passed it, and the call's working buffers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tallowbrindsey/record.h"

namespace tallowbrindsey::commands {

struct RequestObject;  // the copier's reading of the request

struct Call {
    Call() = default;
    Call(std::string_view operation_name, RecordView request_record) : operation(operation_name), request(request_record) {}

    std::string_view operation;
    RecordView request;
    std::string command_text;
    std::vector<std::string> command_fields;  // the command text's fields, each whole
    std::string record_text;
    std::string json_text;
    // Read by the first copy of the call: the request does not change while
    // the call runs.
    std::shared_ptr<const RequestObject> request_object;
};

}  // namespace tallowbrindsey::commands
