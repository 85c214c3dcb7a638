// SendComando: name matching, SetPort, the answer text, the step lines of a
// command, and calls from several threads.
#include <gmock/gmock.h>

#include "commands/operations.h"
#include "driver/port_settings.h"
#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DispatcherTest : public testing::SccTest {};

TEST_F(DispatcherTest, NamesMatchInTheirOrderWithTrailingBlanksOnly) {
    struct Case {
        const char* name;
        std::optional<std::size_t> number;
    };
    const Case cases[] = {
        {"SetPort", 1},
        {"SetPort   ", 1},
        {"setport", std::nullopt},
        {" SetPort", std::nullopt},
        {"SetPort\t", std::nullopt},
        {"DNFHPreferencias", 14},
        {"CerrarJornadaFiscal", 17},
        {"DescargarReporteFecha", 42},
        {"DescargarReportezeta", 43},
        {"DescargarReporteZeta", std::nullopt},
        {"EmitirDuplicado", 51},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(commands::FindOperation(c.name), c.number) << '"' << c.name << '"';

    const Record none(Layout{});
    Exchange();
    const std::string previous = SendComando("ObtenerEstado", none);
    EXPECT_THAT(Sent(), ElementsAre("0001|0000"));
    ClearSent();
    for (const char* name : {"obtenerestado", " ObtenerEstado", "Nada"}) {
        EXPECT_EQ(SendComando(name, none), previous) << name;
        EXPECT_THAT(Sent(), IsEmpty()) << name;
    }
    SendComando("ObtenerEstado  ", none);
    EXPECT_THAT(Sent(), ElementsAre("0001|0000"));
}

TEST_F(DispatcherTest, BeforeAnyExchangeTheAnswerIsEmpty) {
    const Record none(Layout{});
    EXPECT_EQ(SendComando("SetPort", none), "");
    EXPECT_EQ(SendComando("NoSuchOperation", none), "");
    EXPECT_EQ(SendComando("AbrirDocumento", none), "");  // not built yet: sends nothing
    EXPECT_THAT(Sent(), IsEmpty());
    EXPECT_EQ(SendComando("SetPort", RecordView{}), "");
}

TEST_F(DispatcherTest, SetPortReadsItsBytes) {
    Exchange({"12"});
    const std::string previous = "1,0|2,0|3,0|4,0|5,12";
    const unsigned char bytes[] = {3, 0x80, 0x25, 0x00, 0x00};
    const RecordView request{reinterpret_cast<const std::byte*>(bytes), sizeof bytes, nullptr};
    EXPECT_EQ(SendComando("SetPort", request), previous);
    EXPECT_EQ(commands::State().printer_com_port, 3);
    EXPECT_EQ(driver::PrinterBaudRate(), 9600);
    EXPECT_THAT(Sent(), IsEmpty());

    // The host's usual record: an 8-bit field and a 32-bit field.
    Record host(Layout{{"PORT", field::U8()}, {"BAUD", field::I32()}});
    ASSERT_TRUE(host.Set("PORT", "4"));
    ASSERT_TRUE(host.Set("BAUD", "115200"));
    SendComando("SetPort", host);
    SendComando("ObtenerEstado", Record(Layout{}));
    const auto calls = script.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ComPort=4"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "BaudRate=115200"), calls.end());
}

TEST_F(DispatcherTest, SetPortWithAShortRequestTakesOnlyWholeValues) {
    const unsigned char bytes[] = {9, 0x80, 0x25, 0x00, 0x00};
    const auto view = [&](std::size_t size) {
        // Exactly size bytes on the heap, so a read past them is caught.
        return std::vector<std::byte>(reinterpret_cast<const std::byte*>(bytes),
                                      reinterpret_cast<const std::byte*>(bytes) + size);
    };
    commands::State().printer_com_port = 1;
    driver::SetPrinterBaudRate(19200);
    auto none = view(0);
    SendComando("SetPort", RecordView{none.data(), 0, nullptr});
    EXPECT_EQ(commands::State().printer_com_port, 1);
    EXPECT_EQ(driver::PrinterBaudRate(), 19200);
    for (std::size_t size = 1; size < 5; ++size) {
        auto part = view(size);
        SendComando("SetPort", RecordView{part.data(), part.size(), nullptr});
        EXPECT_EQ(commands::State().printer_com_port, 9) << size;
        EXPECT_EQ(driver::PrinterBaudRate(), 19200) << size;
    }
}

TEST_F(DispatcherTest, AnswerTextOfTheLastExchange) {
    const Record none(Layout{});
    Exchange();
    EXPECT_EQ(SendComando("Nada", none), "1,0|2,0|3,0|4,0");
    Exchange({"1,5", "1|5", "x  "});
    EXPECT_EQ(SendComando("Nada", none), "1,0|2,0|3,0|4,0|5,\"1,5\"|6,1|5|7,x");
}

TEST_F(DispatcherTest, CommandStepLinesAroundTheExchange) {
    ClearTrace();
    SendComando("GetFechaHora", Record(Layout{}));
    const auto lines = TraceLines();
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    ASSERT_EQ(lines.front(), "> SendComando");
    ASSERT_EQ(lines.back(), "< SendComando");
    EXPECT_LT(at("1=0502|0000"), at("3=0502|0000"));
    EXPECT_LT(at("3=0502|0000"), at("> Send"));
    EXPECT_LT(at("< Send"), at("SERIALIZADO=0502|0000"));
    EXPECT_FALSE(Traced("2="));
}

}  // namespace
}  // namespace tallowbrindsey
