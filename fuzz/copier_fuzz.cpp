// Random layouts over random bytes: the copy by names, the field texts, the
// command text and the extension word never read past the record, never
// crash, and a copy made twice gives the same record.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "commands/command_text.h"
#include "commands/copier.h"
#include "commands/extension.h"
#include "commands/layer_state.h"

namespace tb = tallowbrindsey;

namespace {

// Each input is spent on two random layouts, the request's bytes, a document type and an operation
// name. One call and one destination record serve all the steps: the copy runs twice into that
// record, and the second command text and the extension word are then built from it. A broken
// check ends in std::abort, which the fuzzer reports as a crash.
const char* const kNames[] = {"PRECIOUNITARIO", "TASAIVA", "LOC:PRECIOUNITARIO", "A", "B", "LINEA",
                              "TEXTO",          "a:b:c",   "ABCDEF:X",          "G", "",  "A  ",
                              "EXT0A1",         "TIPODOCUMENTO", "PAGO", "EXT6A9", "DEVUELVESUBTOTALPARCIAL",
                              "CTACTEENPAGOAUTOMATICO", "IMPRIMECOLAS"};
const char* const kOperations[] = {"AbrirDocumento", "ImprimirItem",    "ImprimirSubTotal",      "ImprimirDescuento",
                                   "ImprimirPago",   "CerrarDocumento", "ImprimirOtrosTributos", "DescargarReporteFecha",
                                   "Nada"};

tb::FieldType RandomScalar(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: return tb::field::Text(in.ConsumeIntegralInRange<std::uint32_t>(1, 48));
        case 1: return tb::field::ZText(in.ConsumeIntegralInRange<std::uint32_t>(0, 48));
        case 2: return tb::field::U8();
        case 3: return tb::field::I16();
        case 4: return tb::field::I32();
        default: {
            const auto digits = in.ConsumeIntegralInRange<std::uint8_t>(1, 31);
            // The digits drawn first bound the places: with 5 digits, 0 to 5 places can follow.
            return tb::field::Decimal(digits, in.ConsumeIntegralInRange<std::uint8_t>(0, digits));
        }
    }
}

// Groups nest only while depth is below 2, so a layout started at depth 0 holds at most two levels
// of them; at depth 2 a shape of 0 gives a scalar instead.
tb::Layout RandomLayout(FuzzedDataProvider& in, int depth) {
    tb::LayoutBuilder builder;
    const int fields = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < fields; ++i) {
        const char* name = kNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
        tb::FieldType type;
        const int shape = in.ConsumeIntegralInRange(0, 9);
        if (shape == 0 && depth < 2) type = tb::field::Group(RandomLayout(in, depth + 1));
        else if (shape == 1) type = tb::field::Array(RandomScalar(in), in.ConsumeIntegralInRange<std::uint32_t>(1, 4));
        else type = RandomScalar(in);
        // The offset is drawn without regard to the fields already added, so fields can overlap or
        // leave gaps.
        if (in.ConsumeBool()) builder.AddAt(name, type, in.ConsumeIntegralInRange<std::size_t>(0, 64));
        else builder.Add(name, type);
    }
    return builder.Build();
}

// Returns a copy, so the bytes kept from the first pass do not change when the second pass writes
// the record.
std::vector<std::byte> Bytes(const tb::commands::OwnRecord& record) {
    const auto source = record.AsSource();
    return {source.view.data, source.view.data + source.view.size};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const tb::Layout request_layout = RandomLayout(in, 0);
    const tb::Layout destination_layout = RandomLayout(in, 0);
    // The request may be shorter than its layout claims; exactly that many
    // bytes on the heap, so a read past them is caught.
    const auto claimed = in.ConsumeIntegralInRange<std::size_t>(0, request_layout.Size());
    std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(claimed);
    // The size comes from the vector, not from claimed, because ConsumeBytes returns fewer bytes
    // once the input runs out.
    const tb::RecordView request{reinterpret_cast<const std::byte*>(bytes.data()), bytes.size(), &request_layout};

    tb::commands::Call call("Fuzz", request);
    tb::commands::OwnRecord destination(destination_layout);
    tb::commands::CopyGroupByNames(call, destination);
    const auto first = Bytes(destination);
    // Compared along with the bytes, so a second copy that changed only this part is caught too.
    const auto first_whole = destination.Whole();
    tb::commands::CopyGroupByNames(call, destination);
    if (Bytes(destination) != first || destination.Whole() != first_whole) std::abort();

    const tb::commands::Source source{request};
    tb::commands::BuildCommandText(call, "0B02", "0000", &source);
    // With position 0, rfind can match only at the start, which makes this a prefix test.
    if (call.command_text.rfind("0B02|0000|", 0) != 0) std::abort();
    const tb::commands::Source copied = destination.AsSource();
    tb::commands::BuildCommandText(call, "0B02", "", &copied);

    tb::commands::State().current_document_type = in.ConsumeIntegral<std::int32_t>();
    const char* operation = kOperations[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOperations) - 1)];
    if (tb::commands::BuildExtension(destination, operation).size() != 20) std::abort();
    return 0;
}
