// The operations on the document in progress against the scripted driver:
// a request made of typed values, the document type set in the layer state,
// and the operation's own step lines in order.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "named_request.h"
#include "scc_fixture.h"

namespace tallowbrindsey::testing {

class DocumentTest : public SccTest {
protected:
    // A request of the values' fields in the order given.
    static Record Request(std::initializer_list<Value> values) { return testing::Request(values); }

    // The command the operation sent on a document of the type; empty when
    // it sent nothing.
    std::vector<std::string> SentOn(std::int32_t document_type, std::string_view operation, const Record& request) {
        commands::State().current_document_type = document_type;
        ClearSent();
        SendComando(operation, request);
        return Sent();
    }

    // The step lines of the operation itself: the copies (as "SavejSon="),
    // the word's lines, "GLO:Extendido=", "LOC:0B04=" and the command's "1=".
    std::vector<std::string> OperationLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : TraceLines()) {
            if (line.starts_with("SavejSon=")) {
                lines.push_back("SavejSon=");
            } else if (line.find("L:Extension =") != std::string::npos || line.find("L:Hexa =") != std::string::npos ||
                       line.starts_with("GLO:Extendido=") || line.starts_with("LOC:0B04=") || line.starts_with("1=")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static std::string Extendido(const std::string& word) { return word + std::string(20 - word.size(), ' '); }
};

}  // namespace tallowbrindsey::testing
