// The simulated printer: its answers to conversations of commands, and its
// use as the default driver of Send.
#include <gmock/gmock.h>

#include <algorithm>

#include "driver/exchange.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;

struct Step {
    std::string command;
    std::int32_t return_code;
    std::vector<std::string> extra_fields;
};

class SimulatedPrinterTest : public ::testing::Test {
protected:
    void SetUp() override { SimulatedPrinter::Reset(); }
    void TearDown() override { SimulatedPrinter::Reset(); }

    static void Run(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.command);
            const auto answer = SimulatedPrinter::Execute(step.command);
            EXPECT_EQ(answer.return_code, step.return_code);
            EXPECT_EQ(answer.extra_fields, step.extra_fields);
        }
    }
};

TEST_F(SimulatedPrinterTest, SaleOnATicketThenTheClosings) {
    Run({
        {"0001|0000", 0, {"", "0"}},
        {"0A02|0000|||||Agua|1|10000|2100", 2, {}},
        {"0A01|0000", 0, {}},
        {"0A01|0000", 2, {}},
        {"0B02|0000|||||Agua|1|10000|2100", 2, {}},
        {"0001|0000", 0, {"0A01", "0"}},
        {"0A02|0000|||||Agua|2|123456|2100", 0, {"1", "24.69"}},
        {"0A02|0000|||||Pan|0.5|10000|2100", 0, {"2", "25.19"}},
        {"0A02|0000|||||Pan|x|10000|2100", 3, {}},
        {"0A03|0000", 0, {"2", "25.19"}},
        {"0E02|0000|Gracias por su compra", 0, {}},
        {"0A04|0000|Promo|0.19|2100", 0, {"25.00"}},
        {"0A05|0000|Efectivo||1|||8|20.00", 0, {"25.00", "5.00"}},
        {"0A05|0000|Efectivo||1|||8|10.00", 0, {"25.00", "0.00"}},
        {"0802|0001", 2, {}},
        {"0A06|0001", 0, {"1"}},
        {"0A01|0000", 0, {}},
        {"0A07|0000", 0, {}},
        {"0A01|0000", 0, {}},
        {"0A06|0001", 0, {"2"}},
        {"0803|0000", 0, {"25.00", "2"}},
        {"0802|0001", 0, {"1"}},
        {"0801|0C00", 0, {"1"}},
        {"0803|0000", 0, {"0.00", "0"}},
        {"0830|0000", 0, {"1", "1", "0", "2", "0", "0", "0"}},
        {"080A|0100", 0, {"2", "0", "0.00"}},
        {"0915|0000", 0, {"1", "3649"}},
    });
}

TEST_F(SimulatedPrinterTest, InvoiceAndGenericDocuments) {
    Run({
        {"0E02|0000|sin documento", 2, {}},
        {"0B01|1002|Cliente|||", 0, {}},
        {"0B02|0000|||||Silla|3|500000|2100", 0, {"1", "150.00"}},
        {"0B20|0000|x", 0, {"150.00"}},
        {"0B06|0000", 0, {"1"}},
        {"0E01|0000", 0, {}},
        {"0E02|0000|una linea", 0, {}},
        {"0E03|0000|una|dos", 0, {}},
        {"0E04|0000", 1, {}},
        {"0E10|0000", 0, {"1"}},
        {"0E0A|0000", 0, {"0E01", "0", "0.00"}},
        {"0E06|0000", 0, {"1"}},
        {"1001|0000", 0, {}},
        {"1008|0000", 0, {}},
        {"100A|0000", 0, {"1001", "0", "0.00"}},
        {"1010|0000", 0, {"0"}},
        {"1006|0000", 0, {"1"}},
    });
}

TEST_F(SimulatedPrinterTest, ReportIsHandedOverInChunks) {
    SimulatedPrinter::SetReportChunks(3);
    Run({
        {"0970|0000", 2, {}},
        {"0952|0002|1|5", 0, {"REPORTE.TXT"}},
        {"0814|0000", 2, {}},
        {"0970|0000", 0, {"REPORTE 1 5\r\n", "S"}},
        {"0970|0000", 0, {"Linea 2 de 3\r\n", "S"}},
        {"0970|0000", 0, {"Linea 3 de 3\r\n", "N"}},
        {"0970|0000", 0, {"", "N"}},
        {"0971|0000", 0, {}},
        {"0971|0000", 2, {}},
        {"0812|0001|260101|260131", 0, {"AUDITORIA.TXT"}},
        {"0814|0000", 0, {"AUDITORIA 260101 260131\r\n", "S"}},
        {"0815|0000", 0, {}},
    });
}

TEST_F(SimulatedPrinterTest, DuplicateStartsWithItsFirstChunk) {
    SimulatedPrinter::SetReportChunks(2);
    Run({
        {"08F4|0000", 2, {}},
        {"08F0|0001|83|12", 0, {"DUPLICADO 83 12\r\n", "S"}},
        {"08F4|0000", 0, {"Linea 2 de 2\r\n", "N"}},
        {"08F4|0000", 0, {"", "N"}},
        {"08F5|0000", 0, {}},
    });
}

TEST_F(SimulatedPrinterTest, SettingsAndInformation) {
    Run({
        {"0508|0000|1|Mi Negocio", 0, {}},
        {"0509|0000|1", 0, {"Mi Negocio"}},
        {"0509|0000|2", 0, {""}},
        {"050B|0000|1", 0, {""}},
        {"050E|0001|Sucursal Centro ", 0, {}},
        {"050F|0001", 0, {"Sucursal Centro "}},
        {"0508|0000|x|y", 3, {}},
        {"0402|0001", 0, {"SIM0000001", "260101"}},
        {"0507|0001", 0, {"30000000007", "0001", "260101"}},
        {"0501|0000|261399|000000", 3, {}},
        {"0501|0000|2603", 3, {}},
        {"0707|0000", 0, {}},
        {"FFFF|0000", 1, {}},
        {"zz|0000", 3, {}},
        {"", 3, {}},
    });
}

TEST_F(SimulatedPrinterTest, DateAndTimeCanBeSet) {
    EXPECT_EQ(SimulatedPrinter::Execute("0501|0000|300615|101500").return_code, 0);
    const auto answer = SimulatedPrinter::Execute("0502|0000");
    ASSERT_EQ(answer.extra_fields.size(), 2u);
    EXPECT_EQ(answer.extra_fields[0], "300615");
    EXPECT_EQ(answer.extra_fields[1].substr(0, 3), "101");
}

TEST_F(SimulatedPrinterTest, StatusWords) {
    EXPECT_EQ(SimulatedPrinter::Execute("0A01|0000").fiscal_status, 0x1000);
    EXPECT_EQ(SimulatedPrinter::Execute("0A01|0000").fiscal_status, 0x1001) << "rejected, document still open";
    EXPECT_EQ(SimulatedPrinter::Execute("0A07|0000").fiscal_status, 0);
    EXPECT_EQ(SimulatedPrinter::Execute("1001|0000").fiscal_status, 0x2000);
    EXPECT_EQ(SimulatedPrinter::Execute("0707|0000").printer_status, 8);
    EXPECT_EQ(SimulatedPrinter::Execute("0001|0000").printer_status, 0);
}

// Through Send, as the library's default driver.
class SimulatedSendTest : public testing::PrinterTest {
protected:
    static std::vector<std::string> Exchange(const std::string& text) {
        StringTheory command(text);
        Send(1, command);
        std::vector<std::string> items;
        const auto answers = driver::AnswerList();
        for (const auto& record : answers.value()) items.push_back(record.respuesta);
        return items;
    }
};

TEST_F(SimulatedSendTest, AnswersReachTheAnswerList) {
    EXPECT_THAT(Exchange("0A01|0000"), ElementsAre("0", "1000", "0", "0"));
    EXPECT_THAT(Exchange("0A01|0000"), ElementsAre("0", "1001", "0", "2"));
    EXPECT_THAT(Exchange("0A06|0000"), ElementsAre("0", "0", "0", "0", "1"));
    EXPECT_THAT(Exchange("FFFF|0000"), ElementsAre("0", "1", "0", "1"));
}

TEST_F(SimulatedSendTest, BusyPolls) {
    SimulatedPrinter::SetBusyPolls(2);
    ClearTrace();
    EXPECT_THAT(Exchange("0001|0000"), ElementsAre("0", "0", "0", "0", "", "0"));
    int busy = 0;
    for (const auto& line : TraceLines()) busy += line == "impresora ocupada";
    EXPECT_EQ(busy, 2);
}

TEST_F(SimulatedSendTest, PortThatDoesNotOpen) {
    SimulatedPrinter::FailOpenPort("5");
    ClearTrace();
    EXPECT_THAT(Exchange("0A01|0000"), ElementsAre("5", "0", "0", "0"));
    const auto lines = TraceLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Abrir Puerto=5 BaudRate=0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Ultimo Error de comunicación=3"), lines.end());
    SimulatedPrinter::FailOpenPort("");
    EXPECT_THAT(Exchange("0A01|0000"), ElementsAre("0", "1000", "0", "0")) << "nothing reached the printer before";
}

TEST_F(SimulatedPrinterTest, AmountsBeyondItsRangeAreBadFieldsNeverWrapped) {
    Run({
        {"0A01|0000", 0, {}},
        {"0A02|0000|||||Agua|100000000000|99999999999|2100", 3, {}},
        {"0A04|0000|Promo|-99999999999", 0, {"99999999999.00"}},
        {"0A04|0000|Promo|-99999999999", 3, {}},
        {"0A05|0000|||||||99999999999", 0, {"99999999999.00", "0.00"}},
        {"0A05|0000|||||||99999999999", 3, {}},
        {"0A03|0000", 0, {"0", "99999999999.00"}},
    });
}

}  // namespace
}  // namespace tallowbrindsey
