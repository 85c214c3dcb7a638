// The layouts of the extension word, as tables: each layout is a list of
// steps, each step puts its piece in front of the word (which keeps its
// first four characters) and may write a step line with the word as it then
// stands. A piece is made of fixed characters, one digit made from fields
// placed at bits, or the decimal text of a field's number.
#include "commands/extension.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "commands/families.h"
#include "commands/layer_state.h"
#include "platform/trace_internal.h"

namespace tallowbrindsey::commands {

namespace {

struct Bit {
    std::string_view field;
    int bit;  // the field's value counts 2 to the power (bit modulo 4) within its digit
};

struct Part {
    enum Kind { kFixed, kDigit, kDecimalText } kind;
    std::string_view text;   // kFixed
    std::vector<Bit> bits;   // kDigit
    std::string_view field;  // kDecimalText
};

Part Fixed(std::string_view text) { return {Part::kFixed, text, {}, {}}; }
Part Digit(std::vector<Bit> bits) { return {Part::kDigit, {}, std::move(bits), {}}; }
Part DecimalText(std::string_view field) { return {Part::kDecimalText, {}, {}, field}; }

struct Step {
    std::vector<Part> piece;
    std::string_view label;  // empty: no step line
};

using Odd = std::string (*)(const OwnRecord& fields);

struct ExtensionLayout {
    std::string_view operation;
    std::optional<Family> family;  // none: every family
    std::vector<Step> steps;
    Odd odd = nullptr;             // a word made by a small function of its own
};

std::string OtherTaxWord(const OwnRecord& fields);
std::string ItemTicketWord(const OwnRecord& fields);

// The operations are compared in this order.
const std::vector<ExtensionLayout>& Layouts() {
    using F = Family;
    static const std::vector<ExtensionLayout> layouts = [] {
        const std::vector<Step> fiscal_closing_body{
            {{Digit({{"CORTARPAPEL", 0}, {"DEVUELVERESPUESTAELECTRONICA", 1}, {"IMPRIMESUVUELTOATRIBUTOS", 2}})}, {}},
            {{DecimalText("CTACTEENPAGOAUTOMATICO")}, {}},
        };
        auto fiscal_closing = [&](std::string_view label) {
            auto steps = fiscal_closing_body;
            steps.push_back({{Fixed("0"), DecimalText("IMPRIMIRCANTIDADDEUNIDADES")}, label});
            return steps;
        };
        auto item = [](std::string_view cfg01, std::string_view cfg02, std::vector<Bit> d1, std::vector<Bit> d3) {
            return std::vector<Step>{{{Digit({{"EXT0A3", 0}})}, {}},
                                     {{Digit(std::move(d1))}, cfg01},
                                     {{Digit(std::move(d3)), Fixed("0")}, cfg02}};
        };
        auto subtotal = [](std::string_view label) {
            return std::vector<Step>{{{Fixed("00"), DecimalText("EXT2A3"), DecimalText("IMPRIMESUBTOTAL")}, label}};
        };
        auto low_digit = [](std::vector<Bit> bits, std::string_view label) {
            return std::vector<Step>{{{Fixed("000"), Digit(std::move(bits))}, label}};
        };
        return std::vector<ExtensionLayout>{
            {"AbrirDocumento", F::kFactura,
             {{{Digit({{"IMPRESION", 1}})}, {}},
              {{Digit({{"LINEACHEQUE", 12}, {"FCNDD", 13}}), Fixed("00")}, "0B01 Cfg01 - L:Extension ="}}},
            {"AbrirDocumento", F::kTique,
             {{{Digit({{"ALMACENARDESCRIPCIONESDEITEMS", 7}}), Fixed("0")}, "0A01 Cfg01 - L:Extension ="},
              {{Digit({{"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", 8}, {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", 9}})},
               "0A01 Cfg02 - L:Extension ="},
              {{Digit({{"IMPRIMETIQUENCREDITO", 14}})}, "0A01 Cfg03 - L:Extension ="}}},
            {"AbrirDocumento", F::kNotaCredito,
             {{{Fixed("000"), Digit({{"ORIGINALYTRIPLICADO", 1}})}, "0D01 Cfg01 - L:Extension ="}}},
            {"AbrirDocumento", F::kDNFH,
             {{{Digit({{"ORIGINALYTRIPLICADO", 1}})}, "1001 Cfg01 - L:Extension ="},
              {{Digit({{"ALMACENARDESCRIPCIONESDEITEMS", 7}})}, "1001 Cfg02 - L:Extension ="},
              {{Fixed("0"), Digit({{"CONSERVARATRIBUTOSIMPRESIONDESCRIPCIONES", 8}, {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", 9}})},
               "1001 Cfg03 - L:Extension ="}}},
            {"AbrirDocumento", F::kGenerica,
             {{{Digit({{"EXT0A1", 0}})}, "0E01 Cfg01 - L:Extension ="},
              {{Digit({{"IMPRIMEDOCUMENTOGENERICO", 6}})}, "0E01 Cfg02 - L:Extension ="},
              {{Fixed("0"), Digit({{"IMPRIMEENCABEZADOS", 10}})}, "0E01 Cfg03 - L:Extension ="}}},

            {"ImprimirItem", F::kFactura,
             item("0B02 Cfg01 - L:Extension =", "0B02 Cfg02 - L:Extension =",
                  {{"ENVIASUBTOTALPARCIALTIQUE", 4}, {"MARCARITEM", 5}, {"EXT6A7", 6}},
                  {{"IMPRIMELEYENDACORTALARGA", 12}, {"LEYENDAENLINEA", 13}, {"MONTOSNETOSBRUTOS", 14}})},
            {"ImprimirItem", F::kTique, {}, ItemTicketWord},
            {"ImprimirItem", F::kNotaCredito,
             item("0D02 Cfg01 - L:Extension =", "0D02 Cfg02 - L:Extension =",
                  {{"ENVIASUBTOTALPARCIALTIQUE", 4}, {"EXT6A7", 6}},
                  {{"IMPRIMELEYENDACORTALARGA", 12}, {"IMPRIMELEYENDAEN1RALINEADEIMPRESION", 13},
                   {"CONSIDERARPARAMETROSMONTOSBRUTOS", 14}})},
            {"ImprimirItem", F::kDNFH,
             item("1002 Cfg01 - L:Extension =", "1002 Cfg02 - L:Extension =",
                  {{"ENVIASUBTOTALPARCIALDNFH", 4}, {"EXT6A7", 6}},
                  {{"IMPRIMELEYENDACORTALARGA", 12}, {"IMPRIMELEYENDAEN1RALINEADEIMPRESION", 13},
                   {"CONSIDERARPARAMETROSMONTOSBRUTOS", 14}})},

            {"ImprimirSubTotal", F::kFactura, subtotal("0B03 Cfg01 L:Extension = ")},
            {"ImprimirSubTotal", F::kTique,
             {{{Fixed("000"), DecimalText("IMPRIMEELSUBTOTAL")}, "0A03 Cfg01 L:Extension = "}}},
            {"ImprimirSubTotal", F::kNotaCredito, subtotal("0D03 Cfg01 L:Extension = ")},
            {"ImprimirSubTotal", F::kDNFH, subtotal("1003 Cfg01 L:Extension = ")},

            {"ImprimirDescuento", F::kFactura, low_digit({{"EXT0A1", 0}}, "0B04 Cfg01 - L:Extension =")},
            {"ImprimirDescuento", F::kTique, low_digit({{"EXT0A1", 0}}, "0A04 Cfg01 - L:Extension =")},
            {"ImprimirDescuento", F::kNotaCredito, low_digit({{"EXT0A1", 0}}, "0D04 Cfg01 - L:Extension =")},
            {"ImprimirDescuento", F::kDNFH, low_digit({{"EXT0A1", 0}}, "1004 Cfg01 - L:Extension =")},

            {"ImprimirPago", F::kFactura, low_digit({{"EXT0A1", 0}}, "0B05 Cfg01 - L:Extension =")},
            {"ImprimirPago", F::kTique,
             low_digit({{"PAGO", 0}, {"INCLUYEPAGOENARQUEODEPAGOS", 1}}, "0A05 Cfg01 - L:Extension =")},
            {"ImprimirPago", F::kNotaCredito, low_digit({{"PAGO", 0}}, "0D05 Cfg01 - L:Extension =")},
            {"ImprimirPago", F::kDNFH,
             low_digit({{"PAGO", 0}, {"INCLUYEPAGOENARQUEODEPAGOS", 1}}, "1005 Cfg01 - L:Extension =")},

            {"CerrarDocumento", F::kFactura, fiscal_closing("0B06 Cfg04 - L:Extension =")},
            {"CerrarDocumento", F::kTique, fiscal_closing("0B06 Cfg04 - L:Extension =")},
            {"CerrarDocumento", F::kNotaCredito, fiscal_closing("0B06 Cfg04 - L:Extension =")},
            {"CerrarDocumento", F::kDNFH, fiscal_closing("1006 Cfg04 - L:Extension =")},
            {"CerrarDocumento", F::kGenerica,
             {{{Fixed("0"), Digit({{"CORTARPAPEL", 0}})}, {}},
              {{Fixed("0"), Digit({{"IMPRIMECOLAS", 10}})}, "0E06 Cfg01 - L:Extension ="}}},

            {"ImprimirOtrosTributos", F::kTique, {}, OtherTaxWord},
            {"ImprimirOtrosTributos", F::kNotaCredito, {}, OtherTaxWord},

            {"DescargarReporteFecha", std::nullopt, low_digit({{"EXT1A2", 0}}, "0951 Cfg01 - L:Extension =")},
            {"DescargarReportezeta", std::nullopt, low_digit({{"EXT1A2", 0}}, "0952 Cfg01 - L:Extension =")},
        };
    }();
    return layouts;
}

// The number a field holds; 0 for a field the record lacks.
Decimal Number(const OwnRecord& fields, std::string_view name) {
    const Field* field = fields.GetLayout().Find(name);
    if (!field || field->type.kind == FieldKind::Group) return {};
    return ValueNumber(fields.AsSource(), field->type, field->offset);
}

// A digit: the fields times their bits' weights, summed exactly and taken
// by its lowest 8 bits; a number that is not whole counts by its whole part.
char MakeDigit(const OwnRecord& fields, const std::vector<Bit>& bits) {
    std::uint64_t sum = 0;
    for (const Bit& bit : bits) sum += Number(fields, bit.field).WholePartBits() << (bit.bit % 4);
    return NibbleToHexDigit(static_cast<std::uint8_t>(sum & 0xFF));
}

std::string WholeText(const OwnRecord& fields, std::string_view name) {
    const Decimal number = Number(fields, name);
    std::string text = number.Text();
    const auto point = text.find('.');
    if (point != std::string::npos) text.erase(point);
    return text == "-0" ? "0" : text;
}

// A decimal-digit option as the word writes it: within its field's range
// (0 to 255 for an 8-bit field, never below 0), so a word never holds "-".
std::string DigitsText(const OwnRecord& fields, std::string_view name) {
    const std::string text = WholeText(fields, name);
    if (text.starts_with('-')) return "0";
    const Field* field = fields.GetLayout().Find(name);
    if (field && field->type.kind == FieldKind::U8 && (text.size() > 3 || std::stoi(text) > 255)) return "255";
    return text;
}

void PutInFront(std::string& word, const std::string& piece) { word = (piece + word).substr(0, 4); }

// The ticket item: a line of the options' values first, then the common steps.
std::string ItemTicketWord(const OwnRecord& fields) {
    trace::Step("Item83=", WholeText(fields, "EXT0A3"), " ", WholeText(fields, "ENVIASUBTOTALPARCIALTIQUE"), "  ",
                WholeText(fields, "EXT6A7"));
    std::string word(4, ' ');
    PutInFront(word, std::string(1, MakeDigit(fields, {{"EXT0A3", 0}})));
    trace::Step("0A02 Cfg01 - L:Extension =", word);
    PutInFront(word, std::string(1, MakeDigit(fields, {{"ENVIASUBTOTALPARCIALTIQUE", 4}, {"MARCARITEM", 5}, {"EXT6A7", 6}})));
    trace::Step("0A02 Cfg02 - L:Extension =", word);
    PutInFront(word, std::string(1, MakeDigit(fields, {{"IMPRIMELEYENDACORTALARGA", 12}, {"LEYENDAENLINEA", 13}})) + "0");
    trace::Step("0A02 Cfg03 - L:Extension =", word);
    return word;
}

// Other taxes: the value of EXT6A9 picks digits 3 to 1 from a table, with
// bit 10 when DEVUELVESUBTOTALPARCIAL is not blank.
struct OtherTaxKey {
    char key;
    std::string_view blank;
    std::string_view not_blank;
};
constexpr std::array<OtherTaxKey, 6> kOtherTaxKeys{{
    {'2', "008", "048"},
    {'3', "00C", "04C"},
    {'5', "014", "054"},
    {'6', "018", "058"},
    {'7', "01C", "05C"},
    {'9', "024", "064"},
}};

std::string OtherTaxWord(const OwnRecord& fields) {
    const std::string code = CommandPrefix(FamilyOf(State().current_document_type)) == "0A" ? "0A20" : "0D20";
    const char d0 = MakeDigit(fields, {{"AGREGAR", 0}});
    std::string word = std::string(1, d0) + "   ";
    trace::Step(code, " Cfg01 - L:Extension =", word);
    const char key = MakeDigit(fields, {{"EXT6A9", 0}});
    trace::Step(code, " Cfg02 - L:Hexa =", std::string(1, key));
    // Any text but blanks counts, "0" included.
    const bool returns_subtotal = !fields.Text("DEVUELVESUBTOTALPARCIAL").empty();
    for (const OtherTaxKey& row : kOtherTaxKeys) {
        if (row.key != key) continue;
        word = std::string(returns_subtotal ? row.not_blank : row.blank) + d0;
        break;
    }
    trace::Step(code, " Cfg03 - L:Extension =", word);
    return word;
}

bool SameName(std::string_view name, std::string_view layout_name) {
    const auto end = name.find_last_not_of(' ');
    return (end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1)) == layout_name;
}

}  // namespace

std::int32_t OpenedDocumentType(const OwnRecord& options) {
    const auto type = Number(options, "TIPODOCUMENTO").WholePartBits();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(type));
}

char NibbleToHexDigit(std::uint8_t value) {
    if (value < 10) return static_cast<char>('0' + value);
    if (value < 15) return static_cast<char>('A' + value - 10);
    return 'F';
}

std::string BuildExtension(const OwnRecord& options, std::string_view operation, const OwnRecord* fields) {
    const std::string blank(20, ' ');
    const auto& layouts = Layouts();
    const auto named = std::find_if(layouts.begin(), layouts.end(),
                                    [&](const ExtensionLayout& layout) { return SameName(operation, layout.operation); });
    if (named == layouts.end()) return blank;
    if (named->operation == "AbrirDocumento") State().current_document_type = OpenedDocumentType(options);
    const Family family = FamilyOf(State().current_document_type);
    const auto layout = std::find_if(named, layouts.end(), [&](const ExtensionLayout& candidate) {
        return candidate.operation == named->operation && (!candidate.family || *candidate.family == family);
    });
    if (layout == layouts.end() || layout->operation != named->operation) return blank;
    const OwnRecord& source = fields ? *fields : options;
    std::string word(4, ' ');
    if (layout->odd) {
        word = layout->odd(source);
    } else {
        for (const Step& step : layout->steps) {
            std::string piece;
            for (const Part& part : step.piece) {
                switch (part.kind) {
                    case Part::kFixed: piece += part.text; break;
                    case Part::kDigit: piece += MakeDigit(source, part.bits); break;
                    case Part::kDecimalText: piece += DigitsText(source, part.field); break;
                }
            }
            PutInFront(word, piece);
            if (!step.label.empty()) trace::Step(step.label, word);
        }
    }
    word.resize(4, ' ');
    return word + std::string(16, ' ');
}

}  // namespace tallowbrindsey::commands
