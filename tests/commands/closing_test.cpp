// Payments, closing, cancelling, the DNFH preferences and the two queries:
// the command of each family, its word and data, and the families that
// have none.
#include <gmock/gmock.h>

#include "document_fixture.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Value;
using F = FieldType;

const F kU8 = field::U8();
const F kText = field::Text(20);

class ClosingTest : public testing::DocumentTest {};

TEST_F(ClosingTest, FamiliesWithoutTheCommandSendNothing) {
    const struct {
        const char* operation;
        std::vector<std::int32_t> types;
    } cases[] = {
        {"ImprimirPago", {0, 5, 84}},
        {"Cancelar", {0, 5}},
        {"InformacionUltimaRespuesta", {91, 901, 0, 1}},
        {"InformacionComprobanteEnCurso", {91, 907, 0, 1}},
        {"DNFHPreferencias", {81, 83, 112, 0}},
    };
    const Record request = Request({{"PAGO", kU8, "1"}, {"IMPRIMEQR", kText, "1"}, {"MONTODEPAGO", kText, "5"}});
    Exchange({"7"});
    commands::State().extendido = Extendido("0A01");
    for (const auto& c : cases) {
        for (const std::int32_t type : c.types) {
            commands::State().current_document_type = type;
            ClearTrace();
            EXPECT_EQ(SendComando(c.operation, request), "1,0|2,0|3,0|4,0|5,7") << c.operation << " " << type;
            EXPECT_THAT(Sent(), IsEmpty());
            EXPECT_THAT(OperationLines(), IsEmpty());
            EXPECT_EQ(commands::State().extendido, Extendido("0A01"));
        }
    }
}

TEST_F(ClosingTest, CancelAndQueriesSendTheFixedWordWithoutReadingTheRequest) {
    const struct {
        const char* operation;
        std::int32_t type;
        const char* sent;
    } cases[] = {
        {"Cancelar", 81, "0B07|0000"},
        {"Cancelar", 110, "0A07|0000"},
        {"Cancelar", 113, "0D07|0000"},
        {"Cancelar", 902, "1007|0000"},
        {"InformacionUltimaRespuesta", 82, "0B10|0000"},
        {"InformacionUltimaRespuesta", 83, "0A10|0000"},
        {"InformacionUltimaRespuesta", 114, "0D10|0000"},
        {"InformacionComprobanteEnCurso", 111, "0B0A|0000"},
        {"InformacionComprobanteEnCurso", 83, "0A0A|0000"},
        {"InformacionComprobanteEnCurso", 112, "0D0A|0000"},
    };
    const Record request = Request({{"EXT0A1", kU8, "3"}, {"CORTARPAPEL", kU8, "1"}, {"DESCRIPCION", kText, "x"}});
    commands::State().extendido = Extendido("0141");
    for (const auto& c : cases) {
        ClearTrace();
        EXPECT_THAT(SentOn(c.type, c.operation, request), ElementsAre(c.sent));
        EXPECT_THAT(OperationLines(), ElementsAre(std::string("1=") + c.sent)) << c.sent;
        EXPECT_EQ(commands::State().extendido, Extendido("0141"));
        EXPECT_EQ(commands::State().current_document_type, c.type);
    }
}

TEST_F(ClosingTest, PaymentWordByFamily) {
    const F kText40 = field::Text(40);
    const struct {
        std::int32_t type;
        Record request;
        const char* word;
    } cases[] = {
        {83, Request({{"PAGO", kU8, "1"}, {"INCLUYEPAGOENARQUEODEPAGOS", kU8, "1"}}), "0A05|0003"},
        {83, Request({{"PAGO", kU8, "1"}}), "0A05|0001"},
        {83, Request({}), "0A05|0000"},
        {110, Request({{"PAGO", kU8, "2"}}), "0A05|0002"},
        {110, Request({{"INCLUYEPAGOENARQUEODEPAGOS", kU8, "2"}}), "0A05|0004"},
        {81, Request({{"EXT0A1", kU8, "2"}}), "0B05|0002"},
        {81, Request({{"EXT0A1", kU8, "10"}}), "0B05|000A"},
        {81, Request({{"EXT0A1", kU8, "15"}}), "0B05|000F"},
        {81, Request({{"EXT0A1", kText, "255"}}), "0B05|000F"},
        {81, Request({{"PAGO", kU8, "1"}}), "0B05|0000"},
        {91, Request({{"PAGO", kText40, "1"}, {"INCLUYEPAGOENARQUEODEPAGOS", kText40, ""}}), "1005|0001"},
        {91, Request({{"PAGO", kText40, "1"}, {"INCLUYEPAGOENARQUEODEPAGOS", kText40, "1"}}), "1005|0003"},
        {112, Request({{"PAGO", kU8, "0"}, {"INCLUYEPAGOENARQUEODEPAGOS", kU8, "1"}}), "0D05|0000"},
        {119, Request({{"PAGO", kU8, "1"}}), "0D05|0001"},
    };
    for (const auto& c : cases) {
        const auto sent = SentOn(c.type, "ImprimirPago", c.request);
        ASSERT_EQ(sent.size(), 1u) << c.word;
        EXPECT_EQ(sent[0].substr(0, 10), std::string(c.word) + "|") << c.word;
        EXPECT_EQ(commands::State().extendido, Extendido(std::string(c.word).substr(5)));
    }
}

TEST_F(ClosingTest, PaymentDataAndStepLines) {
    const Record request = Request({{"MONTODEPAGO", kText, "20"},
                                    {"PAGO", kU8, "1"},
                                    {"CODIGODEFORMADEPAGO", kU8, "8"},
                                    {"DESCRIPCION01", kText, "Efectivo"},
                                    {"DETALLEDELOSCUPONES", kText, "Cupon 1"},
                                    {"CANTIDADDECUOTAS", kText, "3"},
                                    {"DETALLEOTRAFORMADEPAGO", kText, "Otra"}});
    ClearTrace();
    EXPECT_THAT(SentOn(83, "ImprimirPago", request), ElementsAre("0A05|0001|Efectivo||3|Otra|Cupon 1|8|20.00"));
    EXPECT_THAT(OperationLines(), ElementsAre("SavejSon=", "0A05 Cfg01 - L:Extension =0001",
                                              "GLO:Extendido=0001                ", "SavejSon=", "1=0A05|0001|"));
    EXPECT_THAT(SentOn(91, "ImprimirPago", request), ElementsAre("1005|0001|Efectivo||3|Otra|Cupon 1|8|20.00"));
    EXPECT_THAT(SentOn(81, "ImprimirPago", Request({})), ElementsAre("0B05|0000|||0|||0|0.00"));
    EXPECT_THAT(SentOn(91, "ImprimirPago", Request({})), ElementsAre("1005|0000|||||||0.00"));
}

TEST_F(ClosingTest, ClosingWordByFamily) {
    auto fiscal = [](const char* cut, const char* answer, const char* change, const char* account, const char* units) {
        return Request({{"CORTARPAPEL", kU8, cut},
                        {"DEVUELVERESPUESTAELECTRONICA", kU8, answer},
                        {"IMPRIMESUVUELTOATRIBUTOS", kU8, change},
                        {"CTACTEENPAGOAUTOMATICO", kU8, account},
                        {"IMPRIMIRCANTIDADDEUNIDADES", kU8, units}});
    };
    auto generic = [](const char* cut, const char* tails) {
        return Request({{"CORTARPAPEL", kText, cut}, {"IMPRIMECOLAS", kText, tails}});
    };
    const struct {
        std::int32_t type;
        Record request;
        const char* word;
    } cases[] = {
        {81, fiscal("1", "1", "0", "0", "1"), "0B06|0103"},  {81, fiscal("0", "0", "0", "0", "0"), "0B06|0000"},
        {81, fiscal("0", "0", "1", "0", "0"), "0B06|0004"},  {83, fiscal("0", "0", "0", "12", "0"), "0A06|0012"},
        {112, fiscal("0", "0", "0", "0", "10"), "0D06|0100"}, {83, fiscal("0", "4", "0", "0", "0"), "0A06|0008"},
        {91, fiscal("1", "0", "1", "2", "3"), "1006|0325"},  {0, generic("1", "1"), "0E06|0401"},
        {5, generic("1", "1"), "0E06|0401"},                 {0, generic("", ""), "0E06|0000"},
        {84, generic("", "4"), "0E06|0F00"},                 {0, generic("", "3"), "0E06|0C00"},
        // The generic family reads its own fields only: numbers read from
        // texts, as the copy converts them.
        {0, fiscal("1", "1", "1", "1", "1"), "0E06|0001"},
    };
    for (const auto& c : cases) {
        const auto sent = SentOn(c.type, "CerrarDocumento", c.request);
        ASSERT_EQ(sent.size(), 1u) << c.word;
        EXPECT_EQ(sent[0].substr(0, 10), std::string(c.word) + "|") << c.word;
        EXPECT_EQ(commands::State().extendido, Extendido(std::string(c.word).substr(5)));
    }
}

TEST_F(ClosingTest, ClosingDataAndStepLines) {
    const Record request = Request({{"CORTARPAPEL", kU8, "1"},
                                    {"NROLINEADECOLADEREEMPLAZO01", kU8, "1"},
                                    {"DESCRIPCIONDEREEMPLAZO01", kText, "Gracias"},
                                    {"DESCRIPCIONDEREEMPLAZO03", kText, "Vuelva"},
                                    {"LINEASRESERVADASPARAFIRMA", kU8, "2"},
                                    {"LINEASPARAFIRMA", kU8, "3"}});
    const struct {
        std::int32_t type;
        const char* sent;
        std::vector<std::string> lines;
    } cases[] = {
        {81, "0B06|0001|1|Gracias|0||0|Vuelva", {"SavejSon=", "0B06 Cfg04 - L:Extension =0001", "SavejSon=", "1=0B06|0001|"}},
        {83, "0A06|0001|1|Gracias|0||0|Vuelva|2", {"SavejSon=", "0B06 Cfg04 - L:Extension =0001", "SavejSon=", "1=0A06|0001|"}},
        {112, "0D06|0001|1|Gracias|0||0|Vuelva|2", {"SavejSon=", "0B06 Cfg04 - L:Extension =0001", "SavejSon=", "1=0D06|0001|"}},
        {91,
         "1006|0001|1|Gracias|0||0|Vuelva|3",
         {"SavejSon=", "1006 Cfg04 - L:Extension =0001", "GLO:Extendido=0001                ", "SavejSon=",
          "1=1006|0001|"}},
        {0,
         "0E06|0001|1|Gracias||||Vuelva",
         {"SavejSon=", "0E06 Cfg01 - L:Extension =0001", "GLO:Extendido=0001                ", "SavejSon=",
          "1=0E06|0001|"}},
    };
    for (const auto& c : cases) {
        ClearTrace();
        EXPECT_THAT(SentOn(c.type, "CerrarDocumento", request), ElementsAre(c.sent));
        EXPECT_EQ(OperationLines(), c.lines) << c.sent;
    }
}

TEST_F(ClosingTest, ClosingAndCancellingKeepTheDocumentType) {
    const Record none = Request({});
    commands::State().current_document_type = 83;
    ScriptedAnswer refused;
    refused.return_code = "2";
    script.Queue(refused);
    SendComando("CerrarDocumento", none);
    SendComando("CerrarDocumento", none);
    SendComando("Cancelar", none);
    SendComando("ImprimirPago", none);
    SendComando("InformacionComprobanteEnCurso", none);
    EXPECT_THAT(Sent(), ElementsAre("0A06|0000|0||0||0||0", "0A06|0000|0||0||0||0", "0A07|0000",
                                    "0A05|0000|||0|||0|0.00", "0A0A|0000"));
    EXPECT_EQ(commands::State().current_document_type, 83);
}

TEST_F(ClosingTest, DnfhPreferencesSendTheCodeAndAnEmptyWord) {
    const Record request = Request({{"IMPRIMEDETALLEDEPAGOS", kText, "1"},
                                    {"IMPRIMEQR", kText, "1"},
                                    {"IMPRIMELINEASDELOGO", kU8, "1"}});
    commands::State().extendido = Extendido("0001");
    ClearTrace();
    EXPECT_THAT(SentOn(901, "DNFHPreferencias", request), ElementsAre("1008|"));
    EXPECT_EQ(commands::State().extendido, std::string(20, ' '));
    EXPECT_THAT(OperationLines(), ElementsAre("SavejSon=", "GLO:Extendido=" + std::string(20, ' '), "1=1008|"));
}

}  // namespace
}  // namespace tallowbrindsey
