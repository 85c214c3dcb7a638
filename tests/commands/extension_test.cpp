// The extension word: the digit rule and the layouts by operation and family.
#include "commands/extension.h"

#include <gtest/gtest.h>

#include <memory>

#include "commands/layer_state.h"
#include "tallowbrindsey/trace.h"

namespace tallowbrindsey::commands {
namespace {

struct Value {
    const char* name;
    FieldType type;
    const char* value;
};

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLayerState();
        SetTraceSink(sink_);
    }
    void TearDown() override {
        SetTraceSink(nullptr);
        ResetLayerState();
    }

    static OwnRecord Options(std::initializer_list<Value> values) {
        LayoutBuilder builder;
        for (const auto& v : values) builder.Add(v.name, v.type);
        OwnRecord record(builder.Build());
        for (const auto& v : values) {
            const Field* field = record.GetLayout().Find(v.name);
            record.Assign(field->type, field->offset, v.value);
        }
        return record;
    }

    // The word alone, its 16 blanks checked.
    std::string Word(const OwnRecord& options, std::string_view operation, std::int32_t type) {
        State().current_document_type = type;
        const std::string result = BuildExtension(options, operation);
        EXPECT_EQ(result.size(), 20u);
        EXPECT_EQ(result.substr(4), std::string(16, ' '));
        return result.substr(0, 4);
    }

    std::shared_ptr<CaptureTraceSink> sink_ = std::make_shared<CaptureTraceSink>();
};

TEST_F(ExtensionTest, NibbleToHexDigit) {
    const std::pair<int, char> cases[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {14, 'E'}, {15, 'F'}, {16, 'F'}, {255, 'F'}};
    for (const auto& [value, digit] : cases) EXPECT_EQ(NibbleToHexDigit(static_cast<std::uint8_t>(value)), digit) << value;
}

TEST_F(ExtensionTest, DigitIsTheWeightedSumByItsLowestEightBits) {
    // INCLUYEPAGOENARQUEODEPAGOS stands at weight 2 in a ticket's payment.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0000"}, {"1", "0002"}, {"2", "0004"}, {"7", "000E"}, {"8", "000F"}, {"127", "000F"},
        {"128", "0000"}, {"-1", "000F"}, {"1.9", "0002"}, {"abc", "0000"}, {"", "0000"},
    };
    for (const auto& [value, word] : cases)
        EXPECT_EQ(Word(Options({{"INCLUYEPAGOENARQUEODEPAGOS", field::Text(40), value}}), "ImprimirPago", 83), word) << value;
    EXPECT_EQ(Word(Options({{"PAGO", field::Text(40), "1"}, {"INCLUYEPAGOENARQUEODEPAGOS", field::Text(40), ""}}),
                   "ImprimirPago", 91),
              "0001");
    EXPECT_EQ(Word(Options({{"PAGO", field::U8(), "0"}, {"INCLUYEPAGOENARQUEODEPAGOS", field::U8(), "1"}}), "ImprimirPago", 112),
              "0000");
}

TEST_F(ExtensionTest, OpeningWordsByFamily) {
    const OwnRecord ticket = Options({{"ALMACENARDESCRIPCIONESDEITEMS", field::I32(), "1"},
                                      {"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", field::I32(), "1"},
                                      {"IMPRIMETIQUENCREDITO", field::I32(), "1"},
                                      {"TIPODOCUMENTO", field::I32(), "83"}});
    EXPECT_EQ(Word(ticket, "AbrirDocumento", 0), "4180");
    EXPECT_EQ(State().current_document_type, 83);
    EXPECT_EQ(sink_->Lines(), (std::vector<std::string>{"0A01 Cfg01 - L:Extension =80  ",
                                                        "0A01 Cfg02 - L:Extension =180 ",
                                                        "0A01 Cfg03 - L:Extension =4180"}));

    struct Case {
        OwnRecord options;
        const char* word;
    };
    Case cases[] = {
        {Options({{"TIPODOCUMENTO", field::I32(), "81"}, {"IMPRESION", field::I32(), "1"}, {"LINEACHEQUE", field::I32(), "1"}}), "1002"},
        {Options({{"TIPODOCUMENTO", field::I32(), "81"}, {"IMPRESION", field::I32(), "2"}}), "0004"},
        {Options({{"TIPODOCUMENTO", field::I32(), "81"}, {"IMPRESION", field::I32(), "-1"}}), "000F"},
        {Options({{"TIPODOCUMENTO", field::I32(), "81"}, {"LINEACHEQUE", field::I32(), "2"}}), "2000"},
        {Options({{"TIPODOCUMENTO", field::I32(), "112"}, {"ORIGINALYTRIPLICADO", field::I32(), "1"}}), "0002"},
        {Options({{"TIPODOCUMENTO", field::I32(), "901"},
                  {"ORIGINALYTRIPLICADO", field::U8(), "1"},
                  {"ALMACENARDESCRIPCIONESDEITEMS", field::U8(), "1"},
                  {"CONSERVARATRIBUTOSIMPRESIONDESCRIPCIONES", field::U8(), "1"},
                  {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", field::U8(), "1"}}),
         "0382"},
        {Options({{"TIPODOCUMENTO", field::I32(), "901"}, {"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", field::I32(), "1"}}),
         "0000"},
        {Options({{"TIPODOCUMENTO", field::I32(), "0"},
                  {"EXT0A1", field::Text(40), "3"},
                  {"IMPRIMEDOCUMENTOGENERICO", field::Text(40), "1"},
                  {"IMPRIMEENCABEZADOS", field::Text(40), "1"}}),
         "0443"},
        {Options({{"TIPODOCUMENTO", field::I32(), "5"}, {"EXT0A1", field::Text(40), "20"}}), "000F"},
    };
    for (auto& c : cases) EXPECT_EQ(Word(c.options, "AbrirDocumento", 83), c.word) << c.word;
}

TEST_F(ExtensionTest, FamilyRecordSuppliesTheFields) {
    const OwnRecord opening = Options({{"TIPODOCUMENTO", field::I32(), "91"}});
    const OwnRecord dnfh = Options({{"ORIGINALYTRIPLICADO", field::U8(), "1"}});
    State().current_document_type = 0;
    EXPECT_EQ(BuildExtension(opening, "AbrirDocumento", &dnfh).substr(0, 4), "0002");
}

TEST_F(ExtensionTest, ItemWords) {
    const OwnRecord ticket = Options({{"EXT0A3", field::U8(), "1"},
                                      {"ENVIASUBTOTALPARCIALTIQUE", field::U8(), "0"},
                                      {"MARCARITEM", field::U8(), "1"},
                                      {"EXT6A7", field::U8(), "1"},
                                      {"IMPRIMELEYENDACORTALARGA", field::U8(), "0"},
                                      {"LEYENDAENLINEA", field::U8(), "1"}});
    EXPECT_EQ(Word(ticket, "ImprimirItem", 83), "2061");
    EXPECT_EQ(sink_->Lines(), (std::vector<std::string>{"Item83=1 0  1", "0A02 Cfg01 - L:Extension =1   ",
                                                        "0A02 Cfg02 - L:Extension =61  ",
                                                        "0A02 Cfg03 - L:Extension =2061"}));
    sink_->Clear();
    const OwnRecord invoice = Options({{"EXT0A3", field::Text(40), "257"},
                                       {"MARCARITEM", field::Text(40), "2"},
                                       {"MONTOSNETOSBRUTOS", field::Text(40), "-1"}});
    EXPECT_EQ(Word(invoice, "ImprimirItem", 81), "F041");
    EXPECT_EQ(sink_->Lines(), (std::vector<std::string>{"0B02 Cfg01 - L:Extension =41  ",
                                                        "0B02 Cfg02 - L:Extension =F041"}));
    EXPECT_EQ(Word(invoice, "ImprimirItem", 0), "    ");  // no generic item layout
}

TEST_F(ExtensionTest, ClosingWords) {
    struct Case {
        OwnRecord options;
        std::int32_t type;
        const char* word;
    };
    auto fiscal = [](const char* cut, const char* answer, const char* change, const char* account, const char* units) {
        return Options({{"CORTARPAPEL", field::U8(), cut},
                        {"DEVUELVERESPUESTAELECTRONICA", field::U8(), answer},
                        {"IMPRIMESUVUELTOATRIBUTOS", field::U8(), change},
                        {"CTACTEENPAGOAUTOMATICO", field::U8(), account},
                        {"IMPRIMIRCANTIDADDEUNIDADES", field::U8(), units}});
    };
    auto generic = [](const char* cut, const char* tails) {
        return Options({{"CORTARPAPEL", field::Text(40), cut}, {"IMPRIMECOLAS", field::Text(40), tails}});
    };
    Case cases[] = {
        {fiscal("1", "1", "0", "0", "1"), 81, "0103"},  {fiscal("0", "0", "0", "0", "0"), 83, "0000"},
        {fiscal("0", "0", "1", "0", "0"), 112, "0004"}, {fiscal("0", "0", "0", "12", "0"), 81, "0012"},
        {fiscal("0", "0", "0", "0", "10"), 91, "0100"}, {generic("1", "1"), 0, "0401"},
        {generic("1", "1"), 5, "0401"},                 {generic("", ""), 0, "0000"},
        {generic("", "4"), 0, "0F00"},                  {generic("", "64"), 0, "0000"},
    };
    for (auto& c : cases) EXPECT_EQ(Word(c.options, "CerrarDocumento  ", c.type), c.word) << c.word;
    sink_->Clear();
    Word(fiscal("0", "0", "0", "0", "0"), "CerrarDocumento", 83);
    EXPECT_EQ(sink_->Lines(), (std::vector<std::string>{"0B06 Cfg04 - L:Extension =0000"}));
}

TEST_F(ExtensionTest, SubtotalDiscountOtherTaxAndReportWords) {
    EXPECT_EQ(Word(Options({{"EXT2A3", field::U8(), "1"}, {"IMPRIMESUBTOTAL", field::U8(), "1"}}), "ImprimirSubTotal", 81), "0011");
    EXPECT_EQ(Word(Options({{"EXT2A3", field::U8(), "12"}, {"IMPRIMESUBTOTAL", field::U8(), "3"}}), "ImprimirSubTotal", 81), "0012");
    EXPECT_EQ(Word(Options({{"IMPRIMEELSUBTOTAL", field::U8(), "1"}}), "ImprimirSubTotal", 83), "0001");
    EXPECT_EQ(Word(Options({{"EXT2A3", field::Text(40), "2"}}), "ImprimirSubTotal", 0), "    ");
    EXPECT_EQ(sink_->Lines().front(), "0B03 Cfg01 L:Extension = 0011");

    EXPECT_EQ(Word(Options({{"EXT0A1", field::Text(40), "10"}}), "ImprimirDescuento", 91), "000A");

    auto tax = [](const char* add, const char* key, const char* subtotal) {
        return Options({{"AGREGAR", field::Text(41), add},
                        {"EXT6A9", field::Text(41), key},
                        {"DEVUELVESUBTOTALPARCIAL", field::Text(41), subtotal}});
    };
    sink_->Clear();
    EXPECT_EQ(Word(tax("1", "5", ""), "ImprimirOtrosTributos", 83), "0141");
    EXPECT_EQ(sink_->Lines(), (std::vector<std::string>{"0A20 Cfg01 - L:Extension =1   ", "0A20 Cfg02 - L:Hexa =5",
                                                        "0A20 Cfg03 - L:Extension =0141"}));
    EXPECT_EQ(Word(tax("1", "5", "0"), "ImprimirOtrosTributos", 112), "0541");
    EXPECT_EQ(Word(tax("1", "9", ""), "ImprimirOtrosTributos", 83), "0241");
    EXPECT_EQ(Word(tax("1", "4", ""), "ImprimirOtrosTributos", 83), "1   ");
    EXPECT_EQ(Word(tax("1", "2", ""), "ImprimirOtrosTributos", 81), "    ");

    for (std::int32_t type : {0, 81, 83, 112, 91}) {
        EXPECT_EQ(Word(Options({{"EXT1A2", field::Text(40), "2"}}), "DescargarReporteFecha", type), "0002");
        EXPECT_EQ(Word(Options({{"EXT1A2", field::Text(40), "20"}}), "DescargarReportezeta", type), "000F");
    }
}

TEST_F(ExtensionTest, NamesWithoutALayout) {
    const OwnRecord any = Options({{"A", field::U8(), "1"}});
    EXPECT_EQ(BuildExtension(any, "DNFHPreferencias"), std::string(20, ' '));
    EXPECT_EQ(BuildExtension(any, "cerrardocumento"), std::string(20, ' '));
    EXPECT_EQ(BuildExtension(any, "DescargarReporteZeta"), std::string(20, ' '));
    EXPECT_TRUE(sink_->Lines().empty());
}

}  // namespace
}  // namespace tallowbrindsey::commands
