// Opening a document and the customer's data. AbrirDocumento fixes the
// document type in progress and builds the opening word; only a ticket and a
// generic document of type 0 are opened at once. An invoice, a credit note
// and a DNFH document are opened by CargarDatosCliente, with that word and
// the customer's data.
#include <array>
#include <optional>

#include "commands/command_text.h"
#include "commands/copier.h"
#include "commands/extension.h"
#include "commands/families.h"
#include "commands/layer_state.h"
#include "commands/operations.h"
#include "commands/own_record.h"
#include "platform/trace_internal.h"

namespace tallowbrindsey::commands {

namespace {

const Layout kOpcionesAbrirDocumento{
    {"ALMACENARDESCRIPCIONESDEITEMS", field::I32()},
    {"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", field::I32()},
    {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", field::I32()},
    {"IMPRIMETIQUENCREDITO", field::I32()},
    {"TIPODOCUMENTO", field::I32()},
    {"IMPRESION", field::I32()},
    {"LINEACHEQUE", field::I32()},
    {"FCNDD", field::I32()},
    {"ORIGINALYTRIPLICADO", field::I32()},
};

// A DNFH request names bit 8 without the "DE" of the other families.
const Layout kOpcionesAbrirDocumento1001{
    {"ORIGINALYTRIPLICADO", field::U8()},
    {"ALMACENARDESCRIPCIONESDEITEMS", field::U8()},
    {"CONSERVARATRIBUTOSIMPRESIONDESCRIPCIONES", field::U8()},
    {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", field::U8()},
};

const Layout kOpcionesAbrirDocumento0E01{
    {"EXT0A1", field::Text(40)},
    {"IMPRIMEDOCUMENTOGENERICO", field::Text(40)},
    {"IMPRIMEENCABEZADOS", field::Text(40)},
};

const Layout kCliente0B01{
    {"NOMBRELINEA01", field::Text(40)},
    {"NOMBRELINEA02", field::Text(40)},
    {"DOMICILIOLINEA01", field::Text(40)},
    {"DOMICILIOLINEA02", field::Text(40)},
    {"DOMICILIOLINEA03", field::Text(40)},
    {"DOCUMENTOTIPO", field::Text(2)},
    {"DOCUMENTONUMERO", field::Text(11)},
    {"IVARESPONSABLE", field::Text(2)},
    {"DOCUMENTOASOCIADO01", field::Text(18)},
    {"DOCUMENTOASOCIADO02", field::Text(18)},
    {"DOCUMENTOASOCIADO03", field::Text(18)},
    {"CHEQUEREINTEGROTURISTA", field::Text(40)},
};

const Layout kCliente0D01{
    {"NOMBRELINEA01", field::Text(40)},
    {"NOMBRELINEA02", field::Text(40)},
    {"DOMICILIOLINEA01", field::Text(40)},
    {"DOMICILIOLINEA02", field::Text(40)},
    {"DOMICILIOLINEA03", field::Text(40)},
    {"DOCUMENTOTIPO", field::Text(1)},
    {"DOCUMENTONUMERO", field::ZText(11)},
    {"IVARESPONSABLE", field::Text(1)},
    {"DOCUMENTOASOCIADO01", field::Text(18)},
    {"DOCUMENTOASOCIADO02", field::Text(18)},
    {"DOCUMENTOASOCIADO03", field::Text(18)},
    {"COMPROBANTEORIGEN", field::Text(40)},
};

const Layout kCliente1001{
    {"TIPODEDOCUMENTO", field::Decimal(3, 0)},
    {"NOMBRELINEA01", field::Text(40)},
    {"NOMBRELINEA02", field::Text(40)},
    {"DOMICILIOLINEA01", field::Text(40)},
    {"DOMICILIOLINEA02", field::Text(40)},
    {"DOMICILIOLINEA03", field::Text(40)},
    {"DOCUMENTOTIPO", field::Text(1)},
    {"DOCUMENTONUMERO", field::ZText(11)},
    {"IVARESPONSABLE", field::Text(1)},
    {"DOCUMENTOASOCIADO01", field::Text(18)},
    {"DOCUMENTOASOCIADO02", field::Text(18)},
    {"DOCUMENTOASOCIADO03", field::Text(18)},
    {"CHEQUEREINTEGROTURISTA", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIORAZONSOCIAL01", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIORAZONSOCIAL02", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIODOMICILIO01", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIODOMICILIO02", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIODOMICILIO03", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIODOCUMENTOTIPO", field::Text(1)},
    {"TRANSPORTISTABENEFICIARIODOCUMENTONUMERO", field::Text(40)},
    {"TRANSPORTISTABENEFICIARIOIVARESPONSABLE", field::Text(1)},
    {"CHOFERNOMBRE01", field::Text(40)},
    {"CHOFERNOMBRE02", field::Text(40)},
    {"CHOFERDOCUMENTOTIPO", field::Text(1)},
    {"CHOFERDOCUMENTONUMERO", field::Text(40)},
    {"CHOFERDOMINIO01", field::Text(40)},
    {"CHOFERDOMINIO02", field::Text(40)},
};

// AbrirDocumento by the family of the new type: where the layout reads its
// fields (null: OpcionesAbrirDocumento) and the opening command sent within
// the extension step (empty: none).
struct Opening {
    Family family;
    const Layout* own_options;
    std::string_view sent_in_step;
};
const std::array<Opening, 5> kOpenings{{
    {Family::kFactura, nullptr, ""},
    {Family::kTique, nullptr, "0A01"},
    {Family::kNotaCredito, nullptr, ""},
    {Family::kDNFH, &kOpcionesAbrirDocumento1001, ""},
    {Family::kGenerica, &kOpcionesAbrirDocumento0E01, ""},
}};

// A generic document of type 0 is opened after the extension step.
constexpr std::string_view kGenericOpening = "0E01";

// CargarDatosCliente by the family in progress; a ticket and a generic
// document have no row and send nothing.
struct CustomerData {
    Family family;
    std::string_view code;
    const Layout* record;
    bool type_first;  // TIPODEDOCUMENTO := CurrentDocumentType, whatever the request gave
};
const std::array<CustomerData, 3> kCustomerData{{
    {Family::kFactura, "0B01", &kCliente0B01, false},
    {Family::kNotaCredito, "0D01", &kCliente0D01, false},
    {Family::kDNFH, "1001", &kCliente1001, true},
}};

const Opening& OpeningOf(Family family) {
    for (const Opening& row : kOpenings)
        if (row.family == family) return row;
    return kOpenings.back();
}

}  // namespace

std::optional<std::string> AbrirDocumento(Call& call, std::string_view) {
    OwnRecord options(kOpcionesAbrirDocumento);
    CopyGroupByNames(call, options);
    // A type that is no number opens nothing and changes nothing.
    if (options.HoldsNoNumber("TIPODOCUMENTO")) {
        RefuseNoNumber("TIPODOCUMENTO");
        return std::nullopt;
    }

    // The new type counts before anything else, whatever the printer answers.
    LayerState& state = State();
    state.current_document_type = OpenedDocumentType(options);
    const Opening& opening = OpeningOf(FamilyOf(state.current_document_type));
    std::optional<OwnRecord> own;
    if (opening.own_options) {
        own.emplace(*opening.own_options);
        CopyGroupByNames(call, *own);
    }
    const std::string word = BuildExtension(options, call.operation, own ? &*own : nullptr);
    if (!opening.sent_in_step.empty()) {
        state.extendido = word;
        SendFiscalCommand(call, opening.sent_in_step, state.extendido, nullptr);
    }

    state.extendido = word;
    trace::Step("GLO:Extendido=", state.extendido);
    if (state.current_document_type == 0) SendFiscalCommand(call, kGenericOpening, state.extendido, nullptr);
    return std::nullopt;
}

std::optional<std::string> CargarDatosCliente(Call& call, std::string_view) {
    const LayerState& state = State();
    const Family family = FamilyOf(state.current_document_type);
    for (const CustomerData& row : kCustomerData) {
        if (row.family != family) continue;
        OwnRecord customer(*row.record);
        CopyGroupByNames(call, customer);
        if (row.type_first) {
            const Field& type = customer.GetLayout().Fields().front();
            customer.Assign(type.type, type.offset, std::to_string(state.current_document_type));
        }
        if (const auto field = customer.FieldWithoutNumber()) {
            RefuseNoNumber(*field);
            break;
        }
        const Source data = customer.AsSource();
        SendFiscalCommand(call, row.code, state.extendido, &data);
        break;
    }
    return std::nullopt;
}

}  // namespace tallowbrindsey::commands
