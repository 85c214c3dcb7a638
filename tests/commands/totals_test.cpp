// Subtotal, discount and other-tax lines: the command of each family, the
// word and the data it carries, and the families that have none.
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

class TotalsTest : public testing::DocumentTest {};

TEST_F(TotalsTest, FamiliesWithoutTheCommandSendNothing) {
    const struct {
        const char* operation;
        std::int32_t type;
    } cases[] = {
        {"ImprimirSubTotal", 0},       {"ImprimirSubTotal", 84},     {"ImprimirDescuento", 0},
        {"ImprimirDescuento", 1},      {"ImprimirOtrosTributos", 0}, {"ImprimirOtrosTributos", 5},
        {"ImprimirOtrosTributos", 91}, {"ImprimirOtrosTributos", 907},
    };
    const Record request = Request({{"IMPRIMESUBTOTAL", kU8, "1"}, {"EXT0A1", kU8, "1"}, {"DESCRIPCION", kText, "x"}});
    Exchange({"7"});
    commands::State().extendido = Extendido("0A01");
    for (const auto& c : cases) {
        commands::State().current_document_type = c.type;
        ClearTrace();
        EXPECT_EQ(SendComando(c.operation, request), "1,0|2,0|3,0|4,0|5,7") << c.operation << " " << c.type;
        EXPECT_THAT(Sent(), IsEmpty());
        EXPECT_THAT(OperationLines(), IsEmpty());
        EXPECT_EQ(commands::State().extendido, Extendido("0A01"));
        EXPECT_EQ(commands::State().current_document_type, c.type);
    }
}

TEST_F(TotalsTest, SubtotalWordsAndCommands) {
    const F kText40 = field::Text(40);
    const struct {
        std::int32_t type;
        Record request;
        const char* sent;
    } cases[] = {
        {81, Request({{"IMPRIMESUBTOTAL", kU8, "1"}, {"EXT2A3", kU8, "0"}}), "0B03|0001"},
        {81, Request({{"IMPRIMESUBTOTAL", kU8, "1"}, {"EXT2A3", kU8, "1"}}), "0B03|0011"},
        {120, Request({{"EXT2A3", kU8, "12"}, {"IMPRIMESUBTOTAL", kU8, "1"}}), "0B03|0012"},
        {81, Request({}), "0B03|0000"},
        {83, Request({{"IMPRIMEELSUBTOTAL", kU8, "1"}}), "0A03|0001"},
        {110, Request({{"IMPRIMEELSUBTOTAL", kU8, "10"}}), "0A03|0001"},
        // The ticket's own field name only.
        {83, Request({{"IMPRIMESUBTOTAL", kU8, "1"}}), "0A03|0000"},
        {91, Request({{"IMPRIMESUBTOTAL", kText40, "1"}, {"EXT2A3", kText40, "1"}}), "1003|0011"},
        {903, Request({{"IMPRIMESUBTOTAL", kText40, ""}, {"EXT2A3", kText40, ""}}), "1003|0000"},
        {91, Request({{"IMPRIMESUBTOTAL", kText40, "2.9"}, {"EXT2A3", kText40, " 1"}}), "1003|0012"},
        // A decimal-digit option is written within its range: never a "-".
        {81, Request({{"IMPRIMESUBTOTAL", kText, "-1"}}), "0B03|0000"},
        {91, Request({{"IMPRIMESUBTOTAL", kText40, "-3"}, {"EXT2A3", kText40, "-1"}}), "1003|0000"},
        {81, Request({{"IMPRIMESUBTOTAL", kText, "300"}}), "0B03|0002"},
        // The credit note carries its two amounts.
        {112,
         Request({{"IMPRIMESUBTOTAL", kU8, "1"},
                  {"SUBTOTALPARCIALBRUTO", field::Decimal(11, 2), "100"},
                  {"SUBTOTALPARCIALNETO", kText, "82.64"}}),
         "0D03|0001|100.00|82.64"},
        {119, Request({{"EXT2A3", kU8, "1"}}), "0D03|0010|0.00|0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(SentOn(c.type, "ImprimirSubTotal", c.request), ElementsAre(c.sent)) << c.sent;
        EXPECT_EQ(commands::State().current_document_type, c.type);
    }
    EXPECT_EQ(commands::State().extendido, Extendido("0010"));
}

TEST_F(TotalsTest, SubtotalStepLines) {
    const Record request = Request({{"IMPRIMESUBTOTAL", kU8, "1"}, {"EXT2A3", kU8, "1"}});
    ClearTrace();
    SentOn(81, "ImprimirSubTotal", request);
    EXPECT_THAT(OperationLines(), ElementsAre("SavejSon=", "0B03 Cfg01 L:Extension = 0011",
                                              "GLO:Extendido=0011                ", "1=0B03|0011"));
    ClearTrace();
    SentOn(112, "ImprimirSubTotal", request);
    EXPECT_THAT(OperationLines(), ElementsAre("SavejSon=", "0D03 Cfg01 L:Extension = 0011",
                                              "GLO:Extendido=0011                ", "SavejSon=", "1=0D03|0011|"));
}

TEST_F(TotalsTest, DiscountWordByFamily) {
    const struct {
        std::int32_t type;
        const char* code;
        F type_of_ext;
    } families[] = {
        {81, "0B04", field::Text(40)},
        {83, "0A04", kU8},
        {112, "0D04", kU8},
        {91, "1004", field::Text(40)},
    };
    const std::pair<const char*, const char*> words[] = {
        {"0", "0000"}, {"1", "0001"}, {"2", "0002"}, {"3", "0003"}, {"10", "000A"}, {"15", "000F"}, {"255", "000F"},
    };
    for (const auto& family : families) {
        for (const auto& [value, word] : words) {
            const Record request = Request({{"EXT0A1", family.type_of_ext, value}});
            const auto sent = SentOn(family.type, "ImprimirDescuento", request);
            ASSERT_EQ(sent.size(), 1u) << family.code;
            EXPECT_EQ(sent[0].substr(0, 10), std::string(family.code) + "|" + word + "|") << value;
            EXPECT_EQ(commands::State().extendido, Extendido(word));
        }
    }
}

TEST_F(TotalsTest, DiscountLines) {
    const Record request = Request({{"EXT0A1", kU8, "1"},
                                    {"DESCRIPCION", kText, "Promo"},
                                    {"MONTODESCUENTOAJUSTE", kText, "0.19"},
                                    {"MONTODESCUENTOAJUSTEGLOBAL", kText, "1.5"},
                                    {"TASAIVA", kText, "21"},
                                    {"CODIGOINTERNO", kText, "P1"},
                                    {"CODIGOCONDICIONFRENTEALIVA", kText, "5"}});
    ClearTrace();
    EXPECT_THAT(SentOn(81, "ImprimirDescuento", request), ElementsAre("0B04|0001|Promo|0.19|2100|P1|5"));
    EXPECT_THAT(OperationLines(),
                ElementsAre("SavejSon=", "0B04 Cfg01 - L:Extension =0001", "GLO:Extendido=0001                ",
                            "SavejSon=", "LOC:0B04=Promo,0.19,2100,P1,5", "1=0B04|0001|"));
    ClearTrace();
    EXPECT_THAT(SentOn(83, "ImprimirDescuento", request), ElementsAre("0A04|0001|Promo|0.19|2100|P1|5"));
    EXPECT_THAT(SentOn(112, "ImprimirDescuento", request), ElementsAre("0D04|0001|Promo|0.19|2100|P1|5"));
    EXPECT_FALSE(Traced("LOC:0B04=Promo,0.19,2100,P1,5")) << "the invoice's line only";
    // The DNFH line takes the global amount; a rate of 10 or more, scaled,
    // is more than its field holds and goes out whole.
    EXPECT_THAT(SentOn(91, "ImprimirDescuento", request), ElementsAre("1004|0001|Promo|1.50|2100|P1|5"));
    const Record low_rate = Request({{"TASAIVA", kText, "9.5"}});
    EXPECT_THAT(SentOn(91, "ImprimirDescuento", low_rate), ElementsAre("1004|0000||0.00|950.00||"));
    ClearTrace();
    EXPECT_THAT(SentOn(81, "ImprimirDescuento", Request({})), ElementsAre("0B04|0000|||||"));
    EXPECT_TRUE(Traced("LOC:0B04=,,,,"));
}

TEST_F(TotalsTest, OtherTaxWords) {
    auto tax = [](const char* add, const char* key, const char* subtotal) {
        return Request({{"AGREGAR", kText, add},
                        {"EXT6A9", kText, key},
                        {"DEVUELVESUBTOTALPARCIAL", kText, subtotal},
                        {"DESCRIPCION", kText, "Perc. IIBB"},
                        {"MONTO", kText, "10.00"},
                        {"TASADEIVAASOCIADA", kText, "21"}});
    };
    const struct {
        Record request;
        const char* word;
    } cases[] = {
        {tax("1", "5", ""), "0141"},  {tax("1", "5", "0"), "0541"}, {tax("1", "2", ""), "0081"},
        {tax("0", "3", "x"), "04C0"}, {tax("1", "6", ""), "0181"},  {tax("1", "7", " "), "01C1"},
        {tax("1", "9", "1"), "0641"}, {tax("2", "2", ""), "0082"},  {tax("15", "2", ""), "008F"},
        {tax("255", "2", ""), "008F"}, {tax("256", "2", ""), "0080"},
        // Keys outside the table: the extension is AGREGAR's digit alone.
        {tax("1", "0", ""), "1"},     {tax("1", "1", ""), "1"},     {tax("1", "4", "1"), "1"},
        {tax("1", "8", ""), "1"},     {tax("1", "10", ""), "1"},    {tax("1", "255", ""), "1"},
        {tax("", "", ""), "0"},
    };
    for (const auto& c : cases) {
        for (const auto& [type, code] : {std::pair{83, "0A20"}, std::pair{112, "0D20"}}) {
            EXPECT_THAT(SentOn(type, "ImprimirOtrosTributos", c.request),
                        ElementsAre(std::string(code) + "|" + c.word + "|Perc. IIBB|10.00|21"))
                << c.word;
            EXPECT_EQ(commands::State().extendido, Extendido(c.word));
        }
    }
}

TEST_F(TotalsTest, OtherTaxStepLines) {
    const Record request = Request({{"AGREGAR", kU8, "1"}, {"EXT6A9", kU8, "5"}});
    ClearTrace();
    EXPECT_THAT(SentOn(112, "ImprimirOtrosTributos", request), ElementsAre("0D20|0141|||"));
    EXPECT_THAT(OperationLines(),
                ElementsAre("SavejSon=", "0D20 Cfg01 - L:Extension =1   ", "0D20 Cfg02 - L:Hexa =5",
                            "0D20 Cfg03 - L:Extension =0141", "GLO:Extendido=0141                ", "SavejSon=",
                            "1=0D20|0141|"));
}

TEST_F(TotalsTest, InvoiceOtherTaxCarriesTheFixedWordAndBlanksTheStoredOne) {
    const Record request = Request({{"AGREGAR", kU8, "1"},
                                    {"EXT6A9", kU8, "5"},
                                    {"DESCRIPCION", kText, "Imp. interno"},
                                    {"MONTO", kText, "3.5"},
                                    {"TASADEIVAASOCIADA", kText, "10.5"}});
    commands::State().extendido = Extendido("0001");
    ClearTrace();
    EXPECT_THAT(SentOn(81, "ImprimirOtrosTributos", request), ElementsAre("0B20|0000|Imp. interno|3.5|10.5"));
    EXPECT_EQ(commands::State().extendido, std::string(20, ' '));
    EXPECT_THAT(OperationLines(), ElementsAre("GLO:Extendido=" + std::string(20, ' '), "SavejSon=", "1=0B20|0000|"));
}

}  // namespace
}  // namespace tallowbrindsey
