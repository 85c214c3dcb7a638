// Field shapes: whatever a host's field holds, the driver receives exactly
// the fields of the record, in order, each whole; a value that is no number
// where a number belongs is refused before anything is sent or changed.
#include <gmock/gmock.h>

#include <cstring>
#include <utility>

#include "named_request.h"
#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::LinesStartingWith;
using testing::Request;

const std::string kAccepted = "1,0|2,0|3,0|4,0";
const std::string kWord = "5093                ";  // left by an earlier operation

std::string Refused(const std::string& field) { return "1,Error: " + field + " is not a number|2,|3,|4,"; }

// A command's fields: the code, the word, then count data fields, blank but
// for those given (by position from 1).
std::vector<std::string> Fields(std::string code, std::string word, std::size_t count,
                                std::initializer_list<std::pair<std::size_t, std::string>> given) {
    std::vector<std::string> fields{std::move(code), std::move(word)};
    fields.resize(2 + count);
    for (const auto& [n, text] : given) fields[1 + n] = text;
    return fields;
}

// A record whose one packed decimal holds a half-byte above 9.
Record BadPacked(const std::string& name) {
    Record record(Layout{{name, field::Decimal(11, 2)}});
    for (auto& b : record.MutableBytes()) b = std::byte{0x1F};
    return record;
}

Record WithBytes(const std::string& name, std::string bytes) {
    Record record(Layout{{name, field::Text(static_cast<std::uint32_t>(bytes.size()))}});
    std::memcpy(record.MutableBytes().data(), bytes.data(), bytes.size());
    return record;
}

class FieldShapesTest : public testing::SccTest {};

TEST_F(FieldShapesTest, TheDriverReceivesTheRecordsFieldsWhole) {
    struct Shape {
        std::string what;
        std::int32_t type;
        std::string operation;
        Record request;
        std::size_t size_cut = 0;            // bytes of the record's size the host does not give
        std::vector<std::string> received;   // empty: nothing sent
        std::string answer;
    };
    const std::string zero_line("Uno\0Dos", 7);
    const Shape shapes[] = {
        {"| in a description", 83, "ImprimirItem",
         Request({{"DESCRIPCIONITEM", field::Text(40), "Agua|1|50000000"},
                  {"CANTIDAD", field::Text(10), "2"},
                  {"PRECIOUNITARIO", field::Text(10), "1.25"}}),
         0, Fields("0A02", "0000", 15, {{5, "Agua|1|50000000"}, {6, "2"}, {7, "12500"}}), kAccepted},
        {"| in a discount description", 81, "ImprimirDescuento",
         Request({{"DESCRIPCION", field::Text(40), "Promo|100.00"}, {"MONTODESCUENTOAJUSTE", field::Text(10), "1.00"}}),
         0, Fields("0B04", "0000", 5, {{1, "Promo|100.00"}, {2, "1.00"}}), kAccepted},
        {"| in a customer name", 81, "CargarDatosCliente",
         Request({{"NOMBRELINEA01", field::Text(40), "Perez|Hnos|SA"}, {"DOCUMENTOTIPO", field::Text(2), "C"}}), 0,
         Fields("0B01", "5093", 12, {{1, "Perez|Hnos|SA"}, {6, "C"}}), kAccepted},
        {"| in TEXTO", 0, "ImprimirTexto", Request({{"TEXTO", field::Text(40), "Total|Gracias|"}}), 0,
         Fields("0E02", "0000", 1, {{1, "Total|Gracias|"}}), kAccepted},
        {"| in a payment detail", 81, "ImprimirPago",
         Request({{"DETALLEOTRAFORMADEPAGO", field::Text(40), "Tarjeta|9999"},
                  {"MONTODEPAGO", field::Decimal(11, 2), "10"}}),
         0, Fields("0B05", "0000", 7, {{3, "0"}, {4, "Tarjeta|9999"}, {6, "0"}, {7, "10.00"}}), kAccepted},
        {"| in a line of several lines", 0, "ImprimirVariasLineas",
         Request({{"L1", field::Text(150), "Uno|Dos"}, {"L2", field::Text(150), "|"}}), 0,
         Fields("0E03", "0000", 30, {{1, "Uno|Dos"}, {2, "|"}}), kAccepted},
        {"| in a DNFH number", 901, "ImprimirItem",
         Request({{"CANTIDAD", field::Text(20), "1|90000000"}, {"PRECIOUNITARIO", field::Text(10), "0.5"}}), 0, {},
         Refused("CANTIDAD")},
        {"letters in a packed amount", 81, "ImprimirPago", Request({{"MONTODEPAGO", field::Text(10), "diez"}}), 0, {},
         Refused("MONTODEPAGO")},
        {"letters in a scaled price", 81, "ImprimirItem",
         Request({{"CANTIDAD", field::Text(10), "1"}, {"PRECIOUNITARIO", field::Text(10), "1,25"}}), 0, {},
         Refused("PRECIOUNITARIO")},
        {"a document type of letters", 83, "AbrirDocumento", Request({{"TIPODOCUMENTO", field::Text(10), "ticket"}}), 0,
         {}, Refused("TIPODOCUMENTO")},
        {"an unreadable packed decimal", 81, "ImprimirPago", BadPacked("MONTODEPAGO"), 0, {}, Refused("MONTODEPAGO")},
        {"a packed decimal cut by the size", 901, "ImprimirPago",
         Request({{"MONTODEPAGO", field::Decimal(11, 2), "10"}}), 1, {}, Refused("MONTODEPAGO")},
        {"an unreadable packed decimal sent as given", 0, "SetFechaHora", BadPacked("FECHA"), 0, {}, Refused("FECHA")},
        {"a zero byte in a line", 0, "ImprimirVariasLineas", WithBytes("L1", zero_line + std::string(143, 'x')), 0,
         Fields("0E03", "0000", 30, {{1, "Uno"}}), kAccepted},
        {"a zero byte in a text", 0, "ImprimirTexto", WithBytes("TEXTO", std::string("Hola\0mundo  ", 12)), 0,
         Fields("0E02", "0000", 1, {{1, "Hola"}}), kAccepted},
        {"a blank number stays zero", 901, "ImprimirPago", Request({{"MONTODEPAGO", field::Text(10), " "}}), 0,
         Fields("1005", "0000", 7, {{7, "0.00"}}), kAccepted},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        commands::ResetLayerState();
        commands::State().current_document_type = shape.type;
        commands::State().extendido = kWord;
        ClearSent();
        ClearTrace();
        RecordView request = shape.request.View();
        request.size -= shape.size_cut;
        EXPECT_EQ(SendComando(shape.operation, request), shape.answer);
        const auto received = script.ReceivedFields();
        if (shape.received.empty()) {
            EXPECT_THAT(received, IsEmpty());
            EXPECT_EQ(commands::State().current_document_type, shape.type);
            EXPECT_EQ(commands::State().extendido, kWord);
            continue;
        }
        ASSERT_THAT(received, ElementsAre(shape.received));
        // One "GetLine AddDataField=" line per field, as the driver receives it.
        std::vector<std::string> lines{"Records AddDataField=" + std::to_string(shape.received.size())};
        for (const auto& field : shape.received) lines.push_back("GetLine AddDataField=" + field);
        EXPECT_THAT(LinesStartingWith(TraceLines(), {"Records AddDataField=", "GetLine AddDataField="}),
                    ElementsAreArray(lines));
    }
}

TEST_F(FieldShapesTest, TheHostsOwnSendIsStillSplitAtEveryBar) {
    StringTheory command("0E02|0000|Total|Gracias");
    Send(1, command);
    EXPECT_THAT(script.ReceivedFields(), ElementsAre(ElementsAre("0E02", "0000", "Total", "Gracias")));
    EXPECT_THAT(Sent(), ElementsAre("0E02|0000|Total|Gracias"));
}

// The unit print: thirty lines after the word found, each without its
// trailing blanks, whatever their length and however many the request holds.
TEST_F(FieldShapesTest, TheUnitPrintSendsEveryLine) {
    struct Case {
        std::string what;
        std::string bytes;
        std::vector<std::string> lines;  // the thirty lines received
    };
    auto line = [](std::size_t n, std::size_t width) {
        std::string text = "L" + std::to_string(n) + " ";
        text.resize(width, static_cast<char>('a' + n % 26));
        return text;
    };
    auto request = [](const std::vector<std::string>& lines, std::size_t size) {
        std::string bytes(size, ' ');
        for (std::size_t n = 0; n < lines.size() && n * 150 < size; ++n)
            bytes.replace(n * 150, std::min(lines[n].size(), size - n * 150), lines[n].substr(0, size - n * 150));
        return bytes;
    };
    std::vector<std::string> short_lines, full_lines, nine_lines(30);
    for (std::size_t n = 1; n <= 30; ++n) {
        short_lines.push_back(line(n, 8));
        full_lines.push_back(line(n, 150));
        if (n <= 9) nine_lines[n - 1] = line(n, 20);
    }
    std::vector<std::string> two_lines(30);
    two_lines[0] = full_lines[0];
    two_lines[1] = full_lines[1];
    const Case cases[] = {
        {"30 short lines", request(short_lines, 4500), short_lines},
        {"30 full lines", request(full_lines, 4500), full_lines},
        {"9 lines", request(nine_lines, 4500), nine_lines},
        {"a request of 300 bytes", request(full_lines, 300), two_lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands::ResetLayerState();
        commands::State().extendido = kWord;
        ClearSent();
        ClearTrace();
        const RecordView view{reinterpret_cast<const std::byte*>(c.bytes.data()), c.bytes.size(), nullptr};
        EXPECT_EQ(SendComando("ImprimirUnitario", view), kAccepted);
        std::vector<std::string> expected{"0E03", "5093"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        ASSERT_THAT(script.ReceivedFields(), ElementsAre(expected));
        std::string text = "0E03|5093";
        for (const auto& l : c.lines) text += "|" + l;
        EXPECT_THAT(LinesStartingWith(TraceLines(), {"3=", "SERIALIZADO=", "Records AddDataField="}),
                    ElementsAre("3=" + text, "Records AddDataField=32", "SERIALIZADO=" + text));
    }
}

// Against the simulated printer: the amounts booked are the host's.
TEST_F(FieldShapesTest, TheSimulatedPrinterBooksTheHostsAmounts) {
    RestoreDefaultDriver();
    SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "83"}}));
    const std::string item = SendComando("ImprimirItem", Request({{"DESCRIPCIONITEM", field::Text(40), "Agua|1|50000000"},
                                                                 {"CANTIDAD", field::Text(10), "2"},
                                                                 {"PRECIOUNITARIO", field::Text(10), "1.25"}}));
    EXPECT_THAT(item, ::testing::EndsWith("|4,0|5,1|6,2.50"));
    const std::string discount = SendComando(
        "ImprimirDescuento",
        Request({{"DESCRIPCION", field::Text(40), "Promo|100.00"}, {"MONTODESCUENTOAJUSTE", field::Text(10), "1.00"}}));
    EXPECT_THAT(discount, ::testing::EndsWith("|4,0|5,1.50"));
}

}  // namespace
}  // namespace tallowbrindsey
