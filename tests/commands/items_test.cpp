// Item lines and text lines: the command of each family, the words built or
// left in the layer, and the lines read by position.
#include <gmock/gmock.h>

#include <cstring>

#include "named_request.h"
#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LinesStartingWith;
using testing::Request;

std::string Padded(const std::string& word) { return word + std::string(20 - word.size(), ' '); }

const std::string kCondicion = "CODIGOCONDICI\xD3NFRENTEALIVA";

// Every item field, and the generic line's text.
Record Item() {
    return Request({{"DESCRIPCION01", field::Text(40), "Linea 1"},
                    {"DESCRIPCIONITEM", field::Text(40), "Agua"},
                    {"CANTIDAD", field::Text(10), "2"},
                    {"PRECIOUNITARIO", field::Text(10), "12.5"},
                    {"TASAIVA", field::Decimal(5, 2), "21"},
                    {"IMPUESTOSINTERNOSFIJOS", field::Text(10), "0"},
                    {"COEFICIENTEIMPUESTOSINTERNOSPORCENTUALES", field::Text(10), "0"},
                    {"CODIGOINTERNO", field::Text(10), "A-1"},
                    {"CODIGOUNIDADMEDIDA", field::Text(10), "UNIDAD"},
                    {kCondicion, field::Text(10), "GRAVADO"},
                    {"MONTODELITEMENPALABRAS", field::Text(40), "Veinticinco"},
                    {"TEXTO", field::Text(20), "Hola"}});
}

class ItemsTest : public testing::SccTest {
protected:
    std::string Word() const { return commands::State().extendido; }
    void Open(std::int32_t type) { commands::State().current_document_type = type; }
};

TEST_F(ItemsTest, ItemFieldsByFamily) {
    struct Case {
        std::int32_t type;
        std::string sent;
    };
    const Case cases[] = {
        {81, "0B02|0000|Linea 1||||Agua|2|125000|2100|0|0.0000000|||A-1|UNI|GRA"},
        {83, "0A02|0000|Linea 1||||Agua|2|125000|2100|0|0|||A-1|UNIDAD|GRAVADO"},
        {112, "0D02|0000|Linea 1||||Agua|2|125000|2100|0|0|||A-1|UNIDAD|GRAVADO"},
        {901, "1002|0000|Linea 1||||Agua|2.0000|125000.0000|2100|0.0000|0.0000000|0.00||A-1|UNIDAD|GRAVADO|Veinticinco"},
        {0, "0E02||Hola"},
        {84, "0E02||Hola"},
    };
    for (const auto& c : cases) {
        commands::ResetLayerState();
        Open(c.type);
        ClearSent();
        SendComando("ImprimirItem", Item());
        EXPECT_THAT(Sent(), ElementsAre(c.sent)) << c.type;
    }
    // The condition's name with a plain O fills nothing.
    Open(83);
    ClearSent();
    SendComando("ImprimirItem", Request({{"CODIGOCONDICIONFRENTEALIVA", field::Text(10), "GRAVADO"}}));
    EXPECT_THAT(Sent(), ElementsAre("0A02|0000" + std::string(15, '|')));
}

TEST_F(ItemsTest, NumbersTheirPackedFieldsCannotHoldGoAsGiven) {
    // The printer, which knows its limits, sees the value and refuses it.
    const Record big = Request({{"CANTIDAD", field::Text(10), "100000"},
                                {"PRECIOUNITARIO", field::Text(10), "1000"},
                                {"IMPUESTOSINTERNOSFIJOS", field::Text(10), "10000000"},
                                {"COEFICIENTEIMPUESTOSINTERNOSPORCENTUALES", field::Text(10), "100"},
                                {"UNIDADREFERENCIAMTX", field::Text(10), "0.001"}});
    Open(901);
    SendComando("ImprimirItem", big);
    Open(81);
    SendComando("ImprimirItem", big);
    EXPECT_THAT(Sent(), ElementsAre("1002|0000||||||100000|10000000||10000000|100|0.001|||||",
                                    "0B02|0000||||||100000|10000000||10000000|100|0.001||||"));
}

TEST_F(ItemsTest, ItemWordsAndTheirStepLines) {
    Open(81);
    ClearTrace();
    SendComando("ImprimirItem", Request({{"EXT0A3", field::I32(), "3"},
                                         {"EXT6A7", field::Text(2), "2"},
                                         {"ENVIASUBTOTALPARCIALTIQUE", field::I32(), "1"},
                                         {"MARCARITEM", field::I32(), "0"},
                                         {"IMPRIMELEYENDACORTALARGA", field::I32(), "1"},
                                         {"LEYENDAENLINEA", field::I32(), "0"},
                                         {"MONTOSNETOSBRUTOS", field::I32(), "1"}}));
    EXPECT_EQ(Word(), Padded("5093"));
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"0B02 ", "GLO:", "3="}),
                ElementsAre("0B02 Cfg01 - L:Extension =93  ", "0B02 Cfg02 - L:Extension =5093",
                            "GLO:Extendido=" + Padded("5093"), "3=0B02|5093||||||||||0.0000000|||||"));

    Open(83);
    ClearTrace();
    SendComando("ImprimirItem", Request({{"EXT0A3", field::I32(), "1"},
                                         {"ENVIASUBTOTALPARCIALTIQUE", field::I32(), "0"},
                                         {"MARCARITEM", field::I32(), "1"},
                                         {"EXT6A7", field::I32(), "1"},
                                         {"IMPRIMELEYENDACORTALARGA", field::I32(), "0"},
                                         {"LEYENDAENLINEA", field::I32(), "1"}}));
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"Item83=", "0A02 ", "GLO:"}),
                ElementsAre("Item83=1 0  1", "0A02 Cfg01 - L:Extension =1   ", "0A02 Cfg02 - L:Extension =61  ",
                            "0A02 Cfg03 - L:Extension =2061", "GLO:Extendido=" + Padded("2061")));

    struct Case {
        std::int32_t type;
        Record options;
        const char* word;
    };
    Case cases[] = {
        // Names of another family fill nothing.
        {112, Request({{"MARCARITEM", field::I32(), "1"}, {"LEYENDAENLINEA", field::I32(), "1"}}), "0000"},
        {112, Request({{"IMPRIMELEYENDAEN1RALINEADEIMPRESION", field::I32(), "1"}, {"EXT6A7", field::I32(), "64"}}), "2000"},
        {901, Request({{"ENVIASUBTOTALPARCIALTIQUE", field::I32(), "1"}}), "0000"},
        {901, Request({{"ENVIASUBTOTALPARCIALDNFH", field::I32(), "1"}, {"EXT6A7", field::I32(), "1"}}), "0050"},
        {901, Request({{"EXT0A3", field::I32(), "257"}, {"CONSIDERARPARAMETROSMONTOSBRUTOS", field::I32(), "1"}}), "4001"},
        // Values other than flags are weighted all the same, within their digit.
        {81, Request({{"MARCARITEM", field::I32(), "2"}}), "0040"},
        {81, Request({{"EXT6A7", field::I32(), "1"}}), "0040"},
        {81, Request({{"ENVIASUBTOTALPARCIALTIQUE", field::I32(), "3"}}), "0030"},
        {81, Request({{"EXT6A7", field::I32(), "4"}}), "00F0"},
        {81, Request({{"EXT0A3", field::I32(), "256"}}), "0000"},
        {81, Request({{"MONTOSNETOSBRUTOS", field::I32(), "-1"}}), "F000"},
        {83, Request({{"EXT0A3", field::I32(), "200"}}), "000F"},
        // No options at all.
        {81, Record(Layout{}), "0000"},
    };
    for (auto& c : cases) {
        Open(c.type);
        ClearSent();
        SendComando("ImprimirItem", c.options);
        EXPECT_EQ(Word(), Padded(c.word)) << c.type << " " << c.word;
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].substr(5, 5), std::string(c.word) + "|");
    }
}

TEST_F(ItemsTest, GenericItemSendsTheWordLeftByTheOpening) {
    const Record text = Request({{"TEXTO", field::Text(20), "Hola"}});
    SendComando("ImprimirItem", text);  // right after loading: no word stored
    SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "0"},
                                           {"EXT0A1", field::Text(5), "3"},
                                           {"IMPRIMEDOCUMENTOGENERICO", field::Text(5), "1"},
                                           {"IMPRIMEENCABEZADOS", field::Text(5), "1"}}));
    ClearTrace();
    SendComando("ImprimirItem", text);
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"GLO:"}), IsEmpty());
    SendComando("ImprimirTexto", text);
    EXPECT_THAT(Sent(), ElementsAre("0E02||Hola", "0E01|0443", "0E02|0443|Hola", "0E02|0000|Hola"));
    EXPECT_EQ(Word(), Padded("0443"));
}

TEST_F(ItemsTest, TheItemWordOutlivesTheLine) {
    // A refused item line keeps its word; text lines leave it; the customer
    // data and a unit line after it send it.
    SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "81"}, {"IMPRESION", field::I32(), "1"}}));
    ScriptedAnswer refused;
    refused.return_code = "2";
    script.Queue(refused);
    EXPECT_EQ(SendComando("ImprimirItem", Request({{"EXT0A3", field::I32(), "1"}})), "1,0|2,0|3,0|4,2");
    EXPECT_EQ(Word(), Padded("0001"));
    const Record text = Request({{"TEXTO", field::Text(20), "Gracias"}});
    SendComando("ImprimirTexto", text);
    SendComando("ImprimirVariasLineas", text);
    SendComando("ImprimirUnitario", text);
    SendComando("CargarDatosCliente", Record(Layout{}));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[1], "0E02|0000|Gracias");
    EXPECT_EQ(sent[2], "0E03|0000|Gracias" + std::string(29, '|'));
    EXPECT_EQ(sent[3], "0E03|0001|Gracias" + std::string(29, '|'));
    EXPECT_EQ(sent[4], "0B01|0001" + std::string(12, '|'));
    EXPECT_EQ(Word(), Padded("0001"));
    EXPECT_EQ(commands::State().current_document_type, 81);
}

// Bytes of a request read by position: n bytes, blank, with texts at offsets.
std::vector<std::byte> Lines(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> texts) {
    std::vector<std::byte> bytes(size, std::byte{' '});
    for (const auto& [offset, text] : texts) std::memcpy(bytes.data() + offset, text.data(), text.size());
    return bytes;
}

TEST_F(ItemsTest, SeveralLinesByPosition) {
    struct Case {
        std::vector<std::byte> request;
        std::string sent;
    };
    const Case cases[] = {
        {Lines(4500, {{0, "ABC"}, {300, "  B"}}), "0E03|0000|ABC||  B" + std::string(27, '|')},
        {Lines(300, {{0, "L1"}, {150, "L2"}}), "0E03|0000|L1|L2" + std::string(28, '|')},
        // A request that cuts a line: what it holds of it, blanks beyond.
        {Lines(155, {{0, "L1"}, {150, "L2xyz"}}), "0E03|0000|L1|L2xyz" + std::string(28, '|')},
        {Lines(4600, {{4350, "last"}, {4500, "not read"}}), "0E03|0000" + std::string(30, '|') + "last"},
        {Lines(0, {}), "0E03|0000" + std::string(30, '|')},
    };
    for (const auto& c : cases) {
        ClearSent();
        ClearTrace();
        SendComando("ImprimirVariasLineas", RecordView{c.request.data(), c.request.size(), nullptr});
        EXPECT_THAT(Sent(), ElementsAre(c.sent)) << c.request.size();
        EXPECT_THAT(LinesStartingWith(TraceLines(), {"1=", "2=", "3=", "SERIALIZADO=", "SavejSon="}), IsEmpty());
    }
    // Without bytes at all: thirty blank lines.
    ClearSent();
    SendComando("ImprimirVariasLineas", RecordView{});
    EXPECT_THAT(Sent(), ElementsAre("0E03|0000" + std::string(30, '|')));
}

TEST_F(ItemsTest, UnitLinesAreThirtyFieldsWithTheWordFound) {
    const auto request = Lines(4500, {{0, "ABC"}, {300, "  B"}});
    const RecordView view{request.data(), request.size(), nullptr};
    ClearTrace();
    SendComando("ImprimirUnitario", view);  // no word stored yet
    const std::string data = "ABC||  B" + std::string(27, '|');
    EXPECT_THAT(Sent(), ElementsAre("0E03||" + data));
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"SavejSon="}), IsEmpty());
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"1=", "SERIALIZADO="}),
                ElementsAre("1=0E03||", "SERIALIZADO=0E03||" + data));

    commands::State().extendido = Padded("5093");
    ClearSent();
    const auto short_request = Lines(152, {{0, "L1"}, {150, "L2"}});
    SendComando("ImprimirUnitario", RecordView{short_request.data(), short_request.size(), nullptr});
    SendComando("ImprimirUnitario", RecordView{});
    EXPECT_THAT(Sent(), ElementsAre("0E03|5093|L1|L2" + std::string(28, '|'), "0E03|5093" + std::string(30, '|')));
    EXPECT_EQ(Word(), Padded("5093"));
}

TEST_F(ItemsTest, TextLinesIgnoreTheFamily) {
    const Record text = Request({{"LOC:TEXTO", field::Text(200), "  Gracias por su compra  "}});
    for (const std::int32_t type : {0, 81, 83, 112, 901}) {
        Open(type);
        ClearSent();
        SendComando("ImprimirTexto", text);
        EXPECT_THAT(Sent(), ElementsAre("0E02|0000|  Gracias por su compra")) << type;
    }
    ClearSent();
    SendComando("ImprimirTexto", Record(Layout{}));
    EXPECT_THAT(Sent(), ElementsAre("0E02|0000|"));
}

}  // namespace
}  // namespace tallowbrindsey
