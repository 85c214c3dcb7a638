// The fixed commands: what each sends for the record it is given.
#include <gmock/gmock.h>

#include <cstring>

#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FixedCommandsTest : public testing::SccTest {
protected:
    // A record of bytes exactly as long as the text, on the heap.
    static std::vector<std::byte> Bytes(std::string_view text) {
        std::vector<std::byte> bytes(text.size());
        if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
        return bytes;
    }

    // A caller's record with a field of every type.
    static Record EveryType() {
        Record record(Layout{{"T", field::Text(10)},
                             {"Z", field::ZText(10)},
                             {"B", field::U8()},
                             {"S", field::I16()},
                             {"L", field::I32()},
                             {"D", field::Decimal(9, 2)},
                             {"A", field::Array(field::Text(2), 2)},
                             {"G", field::Group(Layout{{"X", field::Text(3)}})}});
        record.Set("T", " izq");
        record.Set("Z", "z");
        record.Set("B", "200");
        record.Set("S", "-300");
        record.Set("L", "70000");
        record.Set("D", "-1.5");
        record.Set("A", "a", 1);
        record.Set("A", "b", 2);
        record.Set("G.X", "x");
        return record;
    }
};

TEST_F(FixedCommandsTest, CommandsThatIgnoreTheRecord) {
    const std::pair<const char*, const char*> cases[] = {
        {"GetSerializacion", "0402|0001"},   {"GetFiscalizacion", "0507|0001"},  {"GetFechaHora", "0502|0000"},
        {"AbrirCajon", "0707|0000"},         {"CortarPapel", "0702|0000"},       {"InformacionMemoria", "0915|0000"},
        {"ObtenerID", "0005|0000"},          {"InformacionEquipo", "020A|0000"}, {"InformacionCertificados", "0240|0000"},
        {"ObtenerEstado", "0001|0000"},
    };
    const Record any = EveryType();
    const Record empty(Layout{});
    for (const auto& [name, text] : cases) {
        ClearSent();
        SendComando(name, any);
        SendComando(name, empty);
        SendComando(name, RecordView{});
        EXPECT_THAT(Sent(), ElementsAre(text, text, text)) << name;
    }
}

TEST_F(FixedCommandsTest, CommandsThatSendTheCallersRecord) {
    const std::string data = "| izq|z|200|-300|70000|-1.50|a b|x";
    const std::pair<const char*, const char*> cases[] = {
        {"TiqueTecnico", "0210|0000"},           {"SetFechaHora", "0501|0000"},
        {"SetCola", "050A|0000"},                {"GetCola", "050B|0000"},
        {"SetEncabezado", "0508|0000"},          {"GetEncabezado", "0509|0000"},
        {"AvancePapel", "0701|0000"},            {"Informacion", "0830|0000"},
        {"InformacionContadores", "0830|0000"},  {"InformacionTotalVentas", "0803|0000"},
        {"InformacionJornadaEnCurso", "080A|0100"}, {"InformacionImpuestos", "080B|0100"},
        {"InformacionOtrosTributos", "080C|0000"},
    };
    const Record record = EveryType();
    for (const auto& [name, start] : cases) {
        ClearSent();
        SendComando(name, record);
        EXPECT_THAT(Sent(), ElementsAre(start + data)) << name;
    }
}

TEST_F(FixedCommandsTest, NamedRecordsAreCopiedByNames) {
    Record request(Layout{{"TIPODETIQUEFACTURAA", field::Text(50)},
                          {"LOC:RESPONSABILIDADANTEELIVA", field::Text(3)},
                          {"TASADEIVAESTANDAR", field::Decimal(5, 2)},
                          {"OTRO", field::Text(3)}});
    request.Set("TIPODETIQUEFACTURAA", "Factura A");
    request.Set("LOC:RESPONSABILIDADANTEELIVA", "IVA");
    request.Set("TASADEIVAESTANDAR", "21");
    request.Set("OTRO", "x");
    SendComando("SetResponsabilidadIVA", request);
    SendComando("SetTasaIVAEstandar", request);
    SendComando("SetResponsabilidadIVA", Record(Layout{}));
    EXPECT_THAT(Sent(), ElementsAre("0504|0000|I|Factura A", "0505|0000|21.00", "0504|0000||"));
}

TEST_F(FixedCommandsTest, DailyClosingByTheRequestText) {
    struct Case {
        std::string text;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"CierreX", {"0802|0001"}},
        {"CierreX     ", {"0802|0001"}},
        {std::string("CierreX\0garbage", 15), {"0802|0001"}},
        {"CierreZ", {"0801|0C00"}},
        {"cierrex", {}},
        {"", {}},
        {" CierreX", {}},
        {"CierreXY", {}},
    };
    for (const auto& c : cases) {
        ClearSent();
        auto bytes = Bytes(c.text);
        SendComando("CerrarJornadaFiscal", RecordView{bytes.data(), bytes.size(), nullptr});
        EXPECT_EQ(Sent(), c.sent) << c.text;
    }
    // Something sent nothing: the previous answer comes back.
    Exchange({"7"});
    auto bytes = Bytes("cierrex");
    EXPECT_EQ(SendComando("CerrarJornadaFiscal", RecordView{bytes.data(), bytes.size(), nullptr}), "1,0|2,0|3,0|4,0|5,7");
    // The host's text field of the usual kind.
    Record text(Layout{{"CIERRE", field::Text(20)}});
    text.Set("CIERRE", "CierreZ");
    SendComando("CerrarJornadaFiscal", text);
    EXPECT_THAT(Sent(), ElementsAre("0801|0C00"));
}

TEST_F(FixedCommandsTest, GetEstablecimiento) {
    struct Case {
        Record request;
        std::vector<std::string> sent;
    };
    auto with = [](FieldType type, const char* value) {
        Record record(Layout{{"LINEA", type}});
        EXPECT_TRUE(record.Set("LINEA", value)) << value;
        return record;
    };
    Case cases[] = {
        {with(field::ZText(5), "7"), {"050F|0007"}},
        {with(field::I32(), "12"), {"050F|0012"}},
        {with(field::Text(5), " 9999"), {"050F|9999"}},
        {with(field::Text(5), ""), {"050F|0000"}},
        {Record(Layout{{"OTRO", field::Text(2)}}), {"050F|0000"}},
        {with(field::I32(), "10000"), {}},
        {with(field::I32(), "-1"), {}},
        {with(field::Text(5), "1.5"), {}},
        {with(field::Text(5), "uno"), {}},
    };
    for (auto& c : cases) {
        ClearSent();
        SendComando("GetEstablecimiento", c.request);
        EXPECT_EQ(Sent(), c.sent) << c.request.Get("LINEA");
    }
    ClearTrace();
    SendComando("GetEstablecimiento", with(field::ZText(5), "7"));
    EXPECT_TRUE(Traced("GELinea=7"));
    EXPECT_FALSE(Traced("1=050F|0007")) << "not through SendFiscalCommand";
}

TEST_F(FixedCommandsTest, SetEstablecimientoSendsTheTextAsItIs) {
    Record request(Layout{{"LINEA", field::I32()}, {"TEXTO", field::ZText(50)}});
    request.Set("LINEA", "1");
    SendComando("SetEstablecimiento", request);
    request.Set("TEXTO", "Sucursal Centro  ");
    ClearTrace();
    SendComando("SetEstablecimiento", request);
    EXPECT_THAT(Sent(), ElementsAre("050E|0001|", "050E|0001|Sucursal Centro  "));
    EXPECT_FALSE(Traced("GELinea=1"));
    EXPECT_FALSE(Traced("SERIALIZADO=050E|0001|Sucursal Centro  "));
}

TEST_F(FixedCommandsTest, StatusesInPlaceOfTheAnswerText) {
    const Record none(Layout{});
    ClearTrace();
    EXPECT_EQ(SendComando("StatusFiscal", none), "");
    EXPECT_EQ(SendComando("PrinterFiscal", none), "");
    EXPECT_TRUE(Traced("> StatusFiscal"));
    EXPECT_TRUE(Traced("< PrinterFiscal"));

    ScriptedAnswer answer;
    answer.fiscal_status = "255";
    answer.printer_status = "49280";
    script.Queue(answer);
    SendComando("ObtenerEstado", none);
    ClearSent();
    EXPECT_EQ(SendComando("StatusFiscal", none), "FF");
    EXPECT_EQ(SendComando("PrinterFiscal", none), "C080");
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(FixedCommandsTest, TheLayerStateIsNotTouched) {
    commands::State().current_document_type = 83;
    commands::State().extendido = "0A01                ";
    SendComando("CortarPapel", Record(Layout{}));
    SendComando("SetTasaIVAEstandar", Record(Layout{}));
    EXPECT_EQ(commands::State().current_document_type, 83);
    EXPECT_EQ(commands::State().extendido, "0A01                ");
}

}  // namespace
}  // namespace tallowbrindsey
