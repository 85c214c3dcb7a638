// Opening a document and the customer's data: what goes to the printer for
// each family, and what the layer keeps.
#include <gmock/gmock.h>

#include "named_request.h"
#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LinesStartingWith;
using testing::Request;

constexpr const char* kPrevious = "1,0|2,0|3,0|4,0|5,7";

std::string Padded(const std::string& word) { return word + std::string(20 - word.size(), ' '); }

// One customer for every family: each family's record takes the fields of
// its own names, cut to its own widths.
Record Customer() {
    return Request({{"NOMBRELINEA01", field::Text(40), "Juan Perez"},
                    {"DOMICILIOLINEA01", field::Text(40), "Calle 1"},
                    {"DOCUMENTOTIPO", field::Text(2), "CU"},
                    {"DOCUMENTONUMERO", field::Text(20), "20123456789"},
                    {"IVARESPONSABLE", field::Text(2), "RI"},
                    {"CHEQUEREINTEGROTURISTA", field::Text(40), "CH1"},
                    {"COMPROBANTEORIGEN", field::Text(40), "0001-00000012"},
                    {"TIPODEDOCUMENTO", field::I32(), "5"},
                    {"CHOFERDOMINIO02", field::Text(40), "AB123CD"}});
}

ScriptedAnswer WithExtra(std::string extra) {
    ScriptedAnswer answer;
    answer.extra_fields_count = "1";
    answer.extra_fields = {std::move(extra)};
    return answer;
}

Record Opening(const std::string& type) { return Request({{"TIPODOCUMENTO", field::I32(), type}}); }

class DocumentsTest : public testing::SccTest {};

TEST_F(DocumentsTest, InvoiceIsOpenedWithTheCustomerData) {
    Exchange({"7"});
    const Record options = Request({{"TIPODOCUMENTO", field::I32(), "81"},
                                    {"IMPRESION", field::I32(), "1"},
                                    {"LINEACHEQUE", field::I32(), "1"},
                                    {"FCNDD", field::I32(), "0"}});
    ClearTrace();
    EXPECT_EQ(SendComando("AbrirDocumento", options), kPrevious);
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_EQ(commands::State().current_document_type, 81);
    EXPECT_EQ(commands::State().extendido, Padded("1002"));
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"0B01", "GLO:", "SavejSon="}),
                ElementsAre("SavejSon={\"TIPODOCUMENTO\":81,\"IMPRESION\":1,\"LINEACHEQUE\":1,\"FCNDD\":0}",
                            "0B01 Cfg01 - L:Extension =1002", "GLO:Extendido=" + Padded("1002")));

    script.Queue(WithExtra("8"));
    EXPECT_EQ(SendComando("CargarDatosCliente", Customer()), "1,0|2,0|3,0|4,0|5,8");
    EXPECT_THAT(Sent(), ElementsAre("0B01|1002|Juan Perez||Calle 1|||CU|20123456789|RI||||CH1"));
    EXPECT_EQ(commands::State().extendido, Padded("1002"));
}

TEST_F(DocumentsTest, TicketIsOpenedAtOnce) {
    Exchange({"7"});
    const Record options = Request({{"TIPODOCUMENTO", field::I32(), "83"},
                                    {"ALMACENARDESCRIPCIONESDEITEMS", field::I32(), "1"},
                                    {"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", field::I32(), "1"},
                                    {"IMPRIMETIQUENCREDITO", field::I32(), "1"}});
    script.Queue(WithExtra("9"));
    ClearTrace();
    EXPECT_EQ(SendComando("AbrirDocumento", options), "1,0|2,0|3,0|4,0|5,9");
    EXPECT_THAT(Sent(), ElementsAre("0A01|4180"));
    EXPECT_EQ(commands::State().extendido, Padded("4180"));
    EXPECT_THAT(LinesStartingWith(TraceLines(), {"0A01", "GLO:", "3=", "SERIALIZADO="}),
                ElementsAre("0A01 Cfg01 - L:Extension =80  ", "0A01 Cfg02 - L:Extension =180 ",
                            "0A01 Cfg03 - L:Extension =4180", "3=0A01|4180", "SERIALIZADO=0A01|4180",
                            "GLO:Extendido=" + Padded("4180")));

    ClearSent();
    EXPECT_EQ(SendComando("CargarDatosCliente", Customer()), "1,0|2,0|3,0|4,0|5,9");
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(DocumentsTest, CreditNoteAndDnfhCutTheNarrowFields) {
    SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "112"}, {"ORIGINALYTRIPLICADO", field::I32(), "1"}}));
    EXPECT_EQ(commands::State().extendido, Padded("0002"));
    SendComando("CargarDatosCliente", Customer());

    // The DNFH names bit 8 without "DE"; the other families' name sets nothing.
    const Record dnfh = Request({{"TIPODOCUMENTO", field::I32(), "901"},
                                 {"ORIGINALYTRIPLICADO", field::I32(), "1"},
                                 {"ALMACENARDESCRIPCIONESDEITEMS", field::I32(), "1"},
                                 {"CONSERVARATRIBUTOSIMPRESIONDESCRIPCIONES", field::I32(), "1"},
                                 {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", field::I32(), "1"}});
    ClearTrace();
    SendComando("AbrirDocumento", dnfh);
    EXPECT_EQ(commands::State().extendido, Padded("0382"));
    const auto lines = LinesStartingWith(TraceLines(), {"1001", "GLO:", "SavejSon="});
    EXPECT_THAT(lines, ElementsAre(::testing::StartsWith("SavejSon="), ::testing::StartsWith("SavejSon="),
                                   "1001 Cfg01 - L:Extension =2   ", "1001 Cfg02 - L:Extension =82  ",
                                   "1001 Cfg03 - L:Extension =0382", "GLO:Extendido=" + Padded("0382")));
    // The type number leads the data, whatever the request's TIPODEDOCUMENTO.
    SendComando("CargarDatosCliente", Customer());
    EXPECT_THAT(Sent(), ElementsAre("0D01|0002|Juan Perez||Calle 1|||C|20123456789|R||||0001-00000012",
                                    "1001|0382|901|Juan Perez||Calle 1|||C|20123456789|R||||CH1" + std::string(14, '|') +
                                        "AB123CD"));

    SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "91"},
                                           {"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", field::I32(), "1"}}));
    EXPECT_EQ(commands::State().extendido, Padded("0000"));
}

TEST_F(DocumentsTest, WhatEachFamilySends) {
    struct Case {
        const char* type;
        std::vector<std::string> opening;
        std::string customer_code;  // empty: nothing sent
    };
    const Case cases[] = {
        {"81", {}, "0B01|0000|"},   {"120", {}, "0B01|0000|"},    {"83", {"0A01|0000"}, ""},
        {"110", {"0A01|0000"}, ""}, {"112", {}, "0D01|0000|"},    {"119", {}, "0D01|0000|"},
        {"91", {}, "1001|0000|91|"}, {"907", {}, "1001|0000|907|"}, {"0", {"0E01|0000"}, ""},
        {"5", {}, ""},              {"84", {}, ""},               {"-81", {}, ""},
    };
    for (const auto& c : cases) {
        ClearSent();
        SendComando("AbrirDocumento", Opening(c.type));
        EXPECT_EQ(Sent(), c.opening) << c.type;
        EXPECT_EQ(commands::State().current_document_type, std::stoi(c.type));
        ClearSent();
        SendComando("CargarDatosCliente", Record(Layout{}));
        const auto sent = Sent();
        if (c.customer_code.empty()) {
            EXPECT_THAT(sent, IsEmpty()) << c.type;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.type;
            EXPECT_EQ(sent[0].substr(0, c.customer_code.size()), c.customer_code) << c.type;
        }
    }
}

TEST_F(DocumentsTest, GenericDocument) {
    struct Case {
        Record request;
        std::string word;
        std::vector<std::string> sent;
    };
    Case cases[] = {
        {Request({{"TIPODOCUMENTO", field::I32(), "0"},
                  {"EXT0A1", field::Text(5), "3"},
                  {"IMPRIMEDOCUMENTOGENERICO", field::Text(5), "1"},
                  {"IMPRIMEENCABEZADOS", field::Text(5), "1"}}),
         "0443",
         {"0E01|0443"}},
        {Request({{"TIPODOCUMENTO", field::I32(), "5"},
                  {"EXT0A1", field::I32(), "3"},
                  {"IMPRIMEDOCUMENTOGENERICO", field::I32(), "1"},
                  {"IMPRIMEENCABEZADOS", field::I32(), "1"}}),
         "0443",
         {}},
        {Request({{"EXT0A1", field::Text(5), "20"}}), "000F", {"0E01|000F"}},
        // No TIPODOCUMENTO at all: type 0, a generic document opened at once.
        {Record(Layout{}), "0000", {"0E01|0000"}},
        {Request({{"OTRO", field::Text(5), "x"}}), "0000", {"0E01|0000"}},
    };
    for (auto& c : cases) {
        commands::State().current_document_type = 81;
        ClearSent();
        ClearTrace();
        SendComando("AbrirDocumento", c.request);
        EXPECT_EQ(commands::State().extendido, Padded(c.word)) << c.word;
        EXPECT_EQ(Sent(), c.sent) << c.word;
        const auto lines = LinesStartingWith(TraceLines(), {"0E01", "GLO:"});
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "0E01 Cfg03 - L:Extension =" + c.word);
        EXPECT_EQ(lines[3], "GLO:Extendido=" + Padded(c.word));
    }
    commands::State().current_document_type = 0;
    ClearSent();
    SendComando("AbrirDocumento", RecordView{});
    EXPECT_THAT(Sent(), ElementsAre("0E01|0000"));
}

TEST_F(DocumentsTest, TheStateDoesNotDependOnTheAnswer) {
    ScriptedAnswer refused;
    refused.return_code = "2";
    refused.fiscal_status = "1";
    script.Queue(refused);
    EXPECT_EQ(SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "83"},
                                                     {"ALMACENARDESCRIPCIONESDEITEMS", field::I32(), "1"}})),
              "1,0|2,1|3,0|4,2");
    EXPECT_EQ(commands::State().current_document_type, 83);
    EXPECT_EQ(commands::State().extendido, Padded("0080"));
    // Other operations neither end the document nor change the word.
    SendComando("CortarPapel", Record(Layout{}));
    SendComando("CargarDatosCliente", Customer());
    EXPECT_EQ(commands::State().current_document_type, 83);
    EXPECT_EQ(commands::State().extendido, Padded("0080"));
}

TEST_F(DocumentsTest, OpeningFlagsOtherThanZeroOrOne) {
    const std::pair<const char*, const char*> cases[] = {{"2", "0004"}, {"7", "000E"}, {"8", "000F"}, {"128", "0000"},
                                                         {"-1", "000F"}};
    for (const auto& [impresion, word] : cases) {
        SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "81"}, {"IMPRESION", field::I32(), impresion}}));
        EXPECT_EQ(commands::State().extendido, Padded(word)) << impresion;
    }
}

}  // namespace
}  // namespace tallowbrindsey
