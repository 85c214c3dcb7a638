// Item lines and text lines of the document in progress.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "commands/command_text.h"
#include "commands/copier.h"
#include "commands/extension.h"
#include "commands/families.h"
#include "commands/layer_state.h"
#include "commands/operations.h"
#include "commands/own_record.h"
#include "driver/exchange.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey::commands {

namespace {

// A layout whose fields all have one type.
Layout SameType(FieldType type, std::initializer_list<std::string_view> names) {
    LayoutBuilder builder;
    for (const auto name : names) builder.Add(std::string(name), type);
    return builder.Build();
}

const Layout kOpcionesItem0B02 = SameType(field::ZText(40), {"EXT0A3", "EXT6A7", "ENVIASUBTOTALPARCIALTIQUE", "MARCARITEM",
                                                            "IMPRIMELEYENDACORTALARGA", "LEYENDAENLINEA", "MONTOSNETOSBRUTOS"});
const Layout kOpcionesItem0A02 = SameType(field::U8(), {"EXT0A3", "ENVIASUBTOTALPARCIALTIQUE", "MARCARITEM", "EXT6A7",
                                                       "IMPRIMELEYENDACORTALARGA", "LEYENDAENLINEA"});
const Layout kOpcionesItem0D02 =
    SameType(field::U8(), {"ENVIASUBTOTALPARCIALTIQUE", "IMPRIMELEYENDACORTALARGA", "IMPRIMELEYENDAEN1RALINEADEIMPRESION",
                           "CONSIDERARPARAMETROSMONTOSBRUTOS", "EXT0A3", "EXT6A7"});
const Layout kOpcionesItem1002 =
    SameType(field::Text(40), {"ENVIASUBTOTALPARCIALDNFH", "IMPRIMELEYENDACORTALARGA", "IMPRIMELEYENDAEN1RALINEADEIMPRESION",
                               "CONSIDERARPARAMETROSMONTOSBRUTOS", "EXT0A3", "EXT6A7"});

// The item records: the same fields in the same order, with types of their
// own by family; the DNFH document's has one field more.
struct ItemField {
    std::string_view name;
    std::optional<FieldType> factura, tique, nota_credito, dnfh;  // Item0B02, Item0A02, Item0D02, Item1002
};

const std::vector<ItemField>& ItemFields() {
    using field::Decimal;
    using field::Text;
    using field::ZText;
    static const std::vector<ItemField> fields{
        {"DESCRIPCION01", Text(40), Text(40), ZText(40), Text(40)},
        {"DESCRIPCION02", Text(40), Text(40), ZText(40), Text(40)},
        {"DESCRIPCION03", Text(40), Text(40), ZText(40), Text(40)},
        {"DESCRIPCION04", Text(40), Text(40), ZText(40), Text(40)},
        {"DESCRIPCIONITEM", Text(40), Text(40), ZText(40), Text(40)},
        {"CANTIDAD", Text(40), Text(40), ZText(40), Decimal(9, 4)},
        {"PRECIOUNITARIO", Text(40), Text(40), ZText(40), Decimal(11, 4)},
        {"TASAIVA", Text(40), Text(40), ZText(40), Text(40)},
        {"IMPUESTOSINTERNOSFIJOS", Text(40), Text(40), ZText(40), Decimal(11, 4)},
        {"COEFICIENTEIMPUESTOSINTERNOSPORCENTUALES", Decimal(9, 7), Text(40), ZText(40), Decimal(9, 7)},
        {"UNIDADREFERENCIAMTX", Text(40), Text(40), ZText(40), Decimal(7, 2)},
        {"CODIGOITEMMTX", Text(13), Text(13), ZText(40), Text(13)},
        {"CODIGOINTERNO", Text(50), Text(50), ZText(40), Text(50)},
        {"CODIGOUNIDADMEDIDA", Text(3), Text(50), ZText(40), Text(40)},
        // The O is accented: byte D3 of the host's code page.
        {"CODIGOCONDICI\xD3"
         "NFRENTEALIVA",
         Text(3), Text(40), ZText(40), Text(40)},
        {"MONTODELITEMENPALABRAS", std::nullopt, std::nullopt, std::nullopt, Text(255)},
    };
    return fields;
}

Layout ItemLayout(std::optional<FieldType> ItemField::*column) {
    LayoutBuilder builder;
    for (const ItemField& row : ItemFields())
        if (row.*column) builder.Add(std::string(row.name), *(row.*column));
    return builder.Build();
}

const Layout kItem0B02 = ItemLayout(&ItemField::factura);
const Layout kItem0A02 = ItemLayout(&ItemField::tique);
const Layout kItem0D02 = ItemLayout(&ItemField::nota_credito);
const Layout kItem1002 = ItemLayout(&ItemField::dnfh);

const Layout kTexto0E02{{"TEXTO", field::Text(150)}};

// The thirty lines of text, one position each.
constexpr std::size_t kLines = 30;
constexpr std::size_t kLineWidth = 150;
const Layout kLineasTexto0E03 = [] {
    LayoutBuilder builder;
    for (std::size_t n = 0; n < kLines; ++n) builder.Add("LINEADETEXTO", field::Text(kLineWidth));
    return builder.Build();
}();

// ImprimirItem by the family in progress; a generic document has no row and
// prints a plain text line.
struct ItemCommand {
    Family family;
    std::string_view code;
    const Layout* options;
    const Layout* item;
};
const std::array<ItemCommand, 4> kItemCommands{{
    {Family::kFactura, "0B02", &kOpcionesItem0B02, &kItem0B02},
    {Family::kTique, "0A02", &kOpcionesItem0A02, &kItem0A02},
    {Family::kNotaCredito, "0D02", &kOpcionesItem0D02, &kItem0D02},
    {Family::kDNFH, "1002", &kOpcionesItem1002, &kItem1002},
}};

constexpr std::string_view kTextLine = "0E02";
constexpr std::string_view kTextLines = "0E03";
constexpr std::string_view kFixedWord = "0000";

void SendTextLine(Call& call, std::string_view extension) {
    OwnRecord texto(kTexto0E02);
    CopyGroupByNames(call, texto);
    const Source data = texto.AsSource();
    SendFiscalCommand(call, kTextLine, extension, &data);
}

// The request's first thirty lines of 150 bytes, read by position: what lies
// past its size is blank.
OwnRecord RequestLines(const RecordView& request) {
    OwnRecord lines(kLineasTexto0E03);
    const std::size_t size = request.data ? std::min(request.size, lines.Bytes().size()) : 0;
    if (size) std::memcpy(lines.Bytes().data(), request.data, size);
    return lines;
}

}  // namespace

std::optional<std::string> ImprimirItem(Call& call, std::string_view) {
    LayerState& state = State();
    const Family family = FamilyOf(state.current_document_type);
    const auto row = std::find_if(kItemCommands.begin(), kItemCommands.end(),
                                  [&](const ItemCommand& command) { return command.family == family; });
    if (row == kItemCommands.end()) {
        // A generic document's item is a text line with the word left by an
        // earlier operation, normally the document's opening.
        SendTextLine(call, state.extendido);
        return std::nullopt;
    }
    OwnRecord options(*row->options);
    CopyGroupByNames(call, options);
    const std::string word = BuildExtension(options, call.operation);
    trace::Step("GLO:Extendido=", word);
    OwnRecord item(*row->item);
    CopyGroupByNames(call, item);
    // A number position that would carry no number: nothing sent, the word kept.
    if (const auto field = item.FieldWithoutNumber()) {
        RefuseNoNumber(*field);
        return std::nullopt;
    }
    state.extendido = word;
    const Source data = item.AsSource();
    SendFiscalCommand(call, row->code, state.extendido, &data);
    return std::nullopt;
}

std::optional<std::string> ImprimirTexto(Call& call, std::string_view) {
    SendTextLine(call, kFixedWord);
    return std::nullopt;
}

// Each line up to its first zero byte, trailing blanks removed.
std::optional<std::string> ImprimirVariasLineas(Call& call, std::string_view) {
    const OwnRecord lines = RequestLines(call.request);
    std::vector<std::string> fields{std::string(kTextLines), std::string(kFixedWord)};
    AppendRecordFields(lines.AsSource(), lines.GetLayout(), 0, fields);
    driver::SendFields(State().printer_com_port, std::move(fields));
    return std::nullopt;
}

std::optional<std::string> ImprimirUnitario(Call& call, std::string_view) {
    const OwnRecord lines = RequestLines(call.request);
    const Source data = lines.AsSource();
    SendFiscalCommand(call, kTextLines, State().extendido, &data);
    return std::nullopt;
}

}  // namespace tallowbrindsey::commands
