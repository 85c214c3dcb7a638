// Random requests, by names and by position, for the document opening, the
// customer's data, the item lines and the text lines, in random order and
// with any document type: each call sends the one command its family calls
// for (or none), the driver receives exactly the fields of its record, none
// with a zero byte, and the layer's word is always a whole result when
// stored; or the call is refused with the failure form, nothing sent and the
// layer unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "commands/families.h"
#include "commands/layer_state.h"
#include "driver/exchange.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;
using tb::commands::Family;

namespace {

const char* const kNames[] = {"TIPODOCUMENTO", "IMPRESION", "EXT0A1", "ORIGINALYTRIPLICADO", "EXT0A3", "EXT6A7",
                              "MARCARITEM", "ENVIASUBTOTALPARCIALDNFH", "PRECIOUNITARIO", "TASAIVA", "CANTIDAD",
                              "COEFICIENTEIMPUESTOSINTERNOSPORCENTUALES", "UNIDADREFERENCIAMTX", "TEXTO",
                              "NOMBRELINEA01", "DOCUMENTOTIPO", "DOCUMENTONUMERO", "TIPODEDOCUMENTO",
                              "CODIGOCONDICI\xD3NFRENTEALIVA", "LOC:TEXTO", "X"};
const char* const kOperations[] = {"AbrirDocumento", "CargarDatosCliente", "ImprimirItem",
                                   "ImprimirTexto",  "ImprimirVariasLineas", "ImprimirUnitario"};
const std::int32_t kTypes[] = {0, 81, 83, 110, 112, 91, 901, 907, 5, -1};

tb::FieldType RandomType(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: return tb::field::Text(in.ConsumeIntegralInRange<std::uint32_t>(1, 200));
        case 1: return tb::field::ZText(in.ConsumeIntegralInRange<std::uint32_t>(0, 48));
        case 2: return tb::field::U8();
        case 3: return tb::field::I32();
        case 4: return tb::field::Array(tb::field::Text(in.ConsumeIntegralInRange<std::uint32_t>(1, 20)), 3);
        default: {
            const auto digits = in.ConsumeIntegralInRange<std::uint8_t>(1, 31);
            return tb::field::Decimal(digits, in.ConsumeIntegralInRange<std::uint8_t>(0, digits));
        }
    }
}

// The fields of each command: the code, the word and those of its record.
std::size_t FieldCount(const std::string& code) {
    static const std::map<std::string, std::size_t> kCounts{
        {"0A01", 2}, {"0E01", 2},  {"0B01", 14}, {"0D01", 14}, {"1001", 29}, {"0B02", 17},
        {"0A02", 17}, {"0D02", 17}, {"1002", 18}, {"0E02", 3},  {"0E03", 32},
    };
    const auto it = kCounts.find(code);
    return it == kCounts.end() ? 0 : it->second;
}

// Names the broken check before stopping.
[[noreturn]] void Fail(int line) {
    std::fprintf(stderr, "oracle broken at line %d\n", line);
    std::abort();
}

bool IsRefusal(const std::string& answer) {
    return answer.starts_with("1,Error: ") && answer.ends_with(" is not a number|2,|3,|4,");
}

std::vector<std::string> Sent(const tb::ScriptedDriver& script) {
    std::vector<std::string> sent;
    const std::string prefix = "SendCommandComplete(";
    for (const auto& call : script.Calls())
        if (call.rfind(prefix, 0) == 0) sent.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
    return sent;
}

// The command the operation sends for the family in progress; empty: none.
std::string Expected(const std::string& operation, std::int32_t type) {
    const Family family = tb::commands::FamilyOf(type);
    const std::string prefix(tb::commands::CommandPrefix(family));
    if (operation == "AbrirDocumento") {
        if (family == Family::kTique) return "0A01";
        return type == 0 ? "0E01" : "";
    }
    if (operation == "CargarDatosCliente")
        return family == Family::kTique || family == Family::kGenerica ? "" : prefix + "01";
    if (operation == "ImprimirItem") return prefix + "02";
    return operation == "ImprimirTexto" ? "0E02" : "0E03";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tb::ScriptedDriver* script = [] {
        tb::SetBusyWait({std::chrono::milliseconds{0}, 3});
        return new tb::ScriptedDriver;
    }();
    FuzzedDataProvider in(data, size);
    tb::commands::ResetLayerState();
    tb::commands::State().current_document_type = kTypes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTypes) - 1)];
    const int calls = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < calls; ++i) {
        tb::LayoutBuilder builder;
        const int fields = in.ConsumeIntegralInRange(0, 6);
        for (int f = 0; f < fields; ++f)
            builder.Add(kNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)], RandomType(in));
        const tb::Layout layout = builder.Build();
        // As many bytes as the fuzzer gives, up to past the thirty lines.
        const auto claimed = in.ConsumeIntegralInRange<std::size_t>(0, 4600);
        std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(claimed);
        const tb::RecordView request{reinterpret_cast<const std::byte*>(bytes.data()), bytes.size(),
                                     in.ConsumeBool() ? &layout : nullptr};
        const std::string operation = kOperations[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOperations) - 1)];

        const std::string before = tb::commands::State().extendido;
        const std::int32_t type_before = tb::commands::State().current_document_type;
        script->ClearCalls();
        tb::driver::ClearAnswerList();  // so a call that sends nothing answers ""
        const std::string answer = tb::SendComando(operation, request);
        const auto sent = Sent(*script);
        const auto received = script->ReceivedFields();
        const std::int32_t type = tb::commands::State().current_document_type;
        const std::string& word = tb::commands::State().extendido;
        if (IsRefusal(answer)) {
            if (!sent.empty() || type != type_before || word != before) Fail(__LINE__);
            continue;
        }
        const std::string code = Expected(operation, type);
        if (code.empty() ? !sent.empty() : sent.size() != 1 || sent[0].rfind(code + "|", 0) != 0) Fail(__LINE__);
        // Each field whole: as many as the record has, none with a zero byte.
        if (received.size() != sent.size()) Fail(__LINE__);
        for (const auto& fields : received) {
            if (fields.empty() || fields.size() != FieldCount(fields.front())) Fail(__LINE__);
            for (const auto& field : fields)
                if (field.find('\0') != std::string::npos) Fail(__LINE__);
        }
        const bool builds = operation == "AbrirDocumento" ||
                            (operation == "ImprimirItem" && tb::commands::FamilyOf(type) != Family::kGenerica);
        if (builds ? word.size() != 20 : word != before) Fail(__LINE__);
    }
    return 0;
}
