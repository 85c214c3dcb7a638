// Send against the scripted driver: the calls it makes, the answer list it
// leaves, its trace, the window's bookkeeping and the registration path.
#include <gmock/gmock.h>

#include <algorithm>

#include "api/library.h"
#include "driver/exchange.h"
#include "driver/port_settings.h"
#include "platform/command_runner.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ExchangeTest : public testing::PrinterTest {
protected:
    // One exchange; the answer list it left, as "position,text" items.
    std::vector<std::string> Exchange(const std::string& text, std::int32_t port = 1) {
        StringTheory command(text);
        Send(port, command);
        std::vector<std::string> items;
        for (const auto& record : driver::AnswerList().value_or(std::vector<driver::AnswerRecord>{}))
            items.push_back(std::to_string(record.id) + "," + record.respuesta);
        return items;
    }

    std::vector<std::string> Count(const std::string& line) const {
        std::vector<std::string> found;
        for (const auto& l : TraceLines())
            if (l == line) found.push_back(l);
        return found;
    }

    ScriptedDriver script;
};

// The calls of one exchange with an answer of `extras` extra fields.
std::vector<std::string> ExchangeCalls(const std::string& sent, int extras) {
    std::vector<std::string> calls{"create EpsonFiscalDriver.EpsonFiscalDriver",
                                   "object test 1",
                                   "SetLog(./,0)",
                                   "ProtocolType=1",
                                   "ComPort=7",
                                   "BaudRate=9600",
                                   "BaudRate=9600",
                                   "OpenPort()",
                                   "LastError",
                                   "BaudRate=9600",
                                   "OpenPort()",
                                   "LastError",
                                   "SendCommandComplete(" + sent + ")",
                                   "LastError",
                                   "State",
                                   "FiscalStatus",
                                   "PrinterStatus",
                                   "ReturnCode",
                                   "ExtraFieldsCount"};
    for (int n = 1; n <= extras; ++n) {
        calls.push_back("GetExtraField(" + std::to_string(n) + ")");
        calls.push_back("GetExtraField(" + std::to_string(n) + ")");
    }
    calls.push_back("ClosePort()");
    return calls;
}

TEST_F(ExchangeTest, CallOrderOfAFirstAndASecondExchange) {
    driver::SetPrinterBaudRate(9600);
    script.Queue({.extra_fields_count = "2", .extra_fields = {"A", "B"}});
    Exchange("0001|0000", 7);
    EXPECT_THAT(script.Calls(), ElementsAreArray(ExchangeCalls("0001|0000", 2)));
    EXPECT_EQ(driver::DriverControlNumber(), 3);
    EXPECT_EQ(driver::SendThreadNo(), driver::CurrentThreadNumber());

    script.ClearCalls();
    Exchange("0002|0000", 7);
    auto second = ExchangeCalls("0002|0000", 0);
    second.insert(second.begin(), "release");
    EXPECT_THAT(script.Calls(), ElementsAreArray(second));
    driver::SetPrinterBaudRate(0);
}

TEST_F(ExchangeTest, CommandIsSplitIntoFieldsAndSentAsItCame) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"0001", {"0001"}},
        {"A||B", {"A", "", "B"}},
        {"A|", {"A", ""}},
        {"", {}},
        {" 0A01 |\"x\"| ", {" 0A01 ", "\"x\"", " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ClearTrace();
        script.ClearCalls();
        StringTheory command(c.text);
        Send(1, command);
        EXPECT_EQ(command.GetValue(), c.text) << "the caller's text is unchanged";
        EXPECT_EQ(command.Lines(), c.fields) << "the caller's object holds the fields";
        const auto calls = script.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SendCommandComplete(" + c.text + ")"), calls.end());
        const auto lines = TraceLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Records AddDataField=" + std::to_string(c.fields.size())),
                  lines.end());
        EXPECT_EQ(driver::FieldList().size(), c.fields.size());
    }
}

TEST_F(ExchangeTest, LongFieldReachesTheDriverCutTo1203Characters) {
    const std::string field(1300, 'x');
    Exchange("0E02|0000|" + field);
    const auto calls = script.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "SendCommandComplete(0E02|0000|" + std::string(1203, 'x') + ")"),
              calls.end());
    EXPECT_THAT(Count("GetLine AddDataField=" + field), ElementsAre(::testing::_)) << "traced whole";
    EXPECT_EQ(driver::FieldList().back().datafield.size(), 1203u);
}

TEST_F(ExchangeTest, StatusesAndReturnCodeInHexadecimalForm) {
    struct Case {
        std::string driver_text;
        std::string hex;
    };
    const Case cases[] = {{"0", "0"},          {"255", "FF"},     {"4096", "1000"}, {"-1", ""},
                          {"abc", "0"},        {"", "0"},         {" 12 ", "C"},    {"2147483647", "7FFFFFFF"},
                          {"2147483648", "0"}, {"-2147483648", ""}, {"15.7", "F"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver_text);
        script.Queue({.fiscal_status = c.driver_text, .printer_status = c.driver_text, .return_code = c.driver_text});
        EXPECT_THAT(Exchange("0001"), ElementsAre("1,0", "2," + c.hex, "3," + c.hex, "4," + c.hex));
    }
}

TEST_F(ExchangeTest, ExtraFieldCountDropsItsFraction) {
    struct Case {
        std::string count;
        std::vector<std::string> answer;
    };
    const Case cases[] = {
        {"2.9", {"1,0", "2,0", "3,0", "4,0", "5,first", "6,second"}},
        {"0", {"1,0", "2,0", "3,0", "4,0"}},
        {"-3", {"1,0", "2,0", "3,0", "4,0"}},
        {"many", {"1,0", "2,0", "3,0", "4,0"}},
        {"4", {"1,0", "2,0", "3,0", "4,0", "5,first", "6,second", "7,", "8,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        script.Queue({.extra_fields_count = c.count, .extra_fields = {"first   ", "second"}});
        EXPECT_EQ(Exchange("0001"), c.answer);
    }
}

TEST_F(ExchangeTest, AnswerTextsLoseTrailingBlanksAndAreCutAt63999) {
    const std::string huge(70000, 'y');
    script.Queue({.last_error = "5   ", .extra_fields_count = "2", .extra_fields = {huge, "  z  "}});
    const auto answer = Exchange("0001");
    ASSERT_EQ(answer.size(), 6u);
    EXPECT_EQ(answer[0], "1,5");
    EXPECT_EQ(answer[4], "5," + std::string(63999, 'y'));
    EXPECT_EQ(answer[5], "6,  z");
    EXPECT_THAT(Count("Respuesta=  z  "), ElementsAre(::testing::_)) << "the trace shows the field as read";
}

TEST_F(ExchangeTest, BusyPrinterIsPolledUntilItIsFree) {
    script.Queue({.states = {"2", "2", "2", "0"}});
    Exchange("0001");
    EXPECT_EQ(Count("impresora ocupada").size(), 3u);
    EXPECT_EQ(Count("> GetState").size(), 4u);
    EXPECT_EQ(Count("< GetState").size(), 4u);
}

TEST_F(ExchangeTest, BusyWaitEndsAtItsBound) {
    SetBusyWait({std::chrono::milliseconds{1}, 5});
    script.Queue({.states = std::vector<std::string>(100, "2"), .fiscal_status = "255"});
    EXPECT_THAT(Exchange("0001"), ElementsAre("1,0", "2,FF", "3,0", "4,0"));
    EXPECT_EQ(Count("impresora ocupada").size(), 5u);
    EXPECT_EQ(Count("> GetState").size(), 6u);
}

TEST_F(ExchangeTest, ErrorAfterSendingIsTracedOnlyWhenNotZero) {
    for (const std::string error : {"0", "0.0", "", "x"}) {
        script.Queue({.last_error = error});
        Exchange("0001");
    }
    EXPECT_TRUE(Count("Ultimo Error de comunicación=").empty());
    for (const auto& line : TraceLines()) EXPECT_EQ(line.rfind("Ultimo Error", 0), std::string::npos) << line;
    script.Queue({.last_error = "12"});
    EXPECT_THAT(Exchange("0001"), ElementsAre("1,12", "2,0", "3,0", "4,0"));
    EXPECT_THAT(Count("Ultimo Error de comunicación=12"), ElementsAre(::testing::_));
}

TEST_F(ExchangeTest, EachExchangeReplacesTheWholeAnswerList) {
    script.Queue({.extra_fields_count = "3", .extra_fields = {"a", "b", "c"}});
    script.Queue({.return_code = "10"});
    EXPECT_EQ(Exchange("0001").size(), 7u);
    EXPECT_THAT(Exchange("0001"), ElementsAre("1,0", "2,0", "3,0", "4,A"));
}

TEST_F(ExchangeTest, TraceOfOneExchangeInOrder) {
    driver::SetPrinterBaudRate(9600);
    script.Queue({.states = {"2", "0"}, .return_code = "1", .extra_fields_count = "1", .extra_fields = {"7 "}});
    ClearTrace();
    Exchange("0A01|0000");
    driver::SetPrinterBaudRate(0);
    EXPECT_THAT(TraceLines(),
                ElementsAre("> Send", "> AddDataField", "AddDataField=0A01|0000", "Records AddDataField=2",
                            "GetLine AddDataField=0A01", "GetLine AddDataField=0000", "< AddDataField",
                            "> OpenPort", "< OpenPort", "Abrir Puerto=0 BaudRate=9600", "> SendCommand",
                            "> OpenPort", "< OpenPort", "DatosQ=2", "sData=0A01|0000", "> GetLastError",
                            "< GetLastError", "> GetState", "< GetState", "impresora ocupada", "> GetState",
                            "< GetState", "> GetReturnCode", "< GetReturnCode", "Return Code=1", "Respuesta=7 ",
                            "< SendCommand", "< Send"));
}

TEST_F(ExchangeTest, WindowStateIsSavedAndTheNameRegisteredWhileOpen) {
    struct Watcher final : FiscalDriver {
        std::vector<std::string>* seen;
        explicit Watcher(std::vector<std::string>* s) : seen(s) {}
        void SetLog(const std::string&, std::int32_t) override {}
        void SetProtocolType(std::int32_t) override {}
        void SetComPort(std::int32_t) override {}
        void SetBaudRate(std::int32_t) override {}
        void OpenPort() override {}
        std::string LastError() override { return "0"; }
        void SendCommandComplete(const std::string&) override { *seen = api::ErrorMgr()->ProcedureNames(); }
        std::string State() override { return "0"; }
        std::string FiscalStatus() override { return "0"; }
        std::string PrinterStatus() override { return "0"; }
        std::string ReturnCode() override { return "0"; }
        std::string ExtraFieldsCount() override { return "0"; }
        std::string GetExtraField(const std::string&) override { return {}; }
        void ClosePort() override {}
    };
    std::vector<std::string> seen;
    const auto previous = RegisterDriverFactory(kFiscalDriverProgId, [&] { return std::make_unique<Watcher>(&seen); });
    Exchange("0001");
    RegisterDriverFactory(kFiscalDriverProgId, previous);
    EXPECT_THAT(seen, ElementsAre("Send"));
    EXPECT_TRUE(api::ErrorMgr()->ProcedureNames().empty());
    const auto state = api::IniMgr()->RestoreWindowState("Send");
    ASSERT_TRUE(state.has_value());
    EXPECT_GT(state->width, 0);
    const std::string ini = testing::ReadFile(Folder() / "Tallowbrindsey.INI");
    for (const char* entry : {"[Send]", "Maximize=No", "Minimize=No", "XPos=", "YPos=", "Width=", "Height="})
        EXPECT_NE(ini.find(entry), std::string::npos) << entry;
}

TEST_F(ExchangeTest, HostIniManagerGetsTheWindowState) {
    ErrorManager errors;
    IniManager host_ini("./host.ini");
    TallowbrindseyInit(&errors, &host_ini);
    Exchange("0001");
    EXPECT_TRUE(host_ini.RestoreWindowState("Send").has_value());
}

TEST_F(ExchangeTest, RegistrationIsTriedOnceWhenTheDriverCannotBeCreated) {
    int creations = 0;
    const auto previous = RegisterDriverFactory(kFiscalDriverProgId, [&]() -> std::unique_ptr<FiscalDriver> {
        ++creations;
        return nullptr;
    });
    std::vector<std::vector<std::string>> commands;
    platform::SetCommandRunner([&](const std::vector<std::string>& argv) {
        commands.push_back(argv);
        return 1;
    });
    std::vector<MessageBox> boxes;
    SetMessageBoxHandler([&](const MessageBox& box) {
        boxes.push_back(box);
        return MessageButton::Ok;
    });
    const auto answer = Exchange("0001");
    RegisterDriverFactory(kFiscalDriverProgId, previous);

    EXPECT_EQ(creations, 2);
    EXPECT_THAT(commands, ElementsAre(ElementsAre("CMD.EXE", "/C", "RegSvr32 Tallowbrindsey.OCX")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Atención!");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Warning);
    EXPECT_THAT(boxes[0].buttons, ElementsAre(MessageButton::Ok));
    EXPECT_THAT(boxes[0].lines, ElementsAre("No se pudo realizar la Registración correctamente",
                                            "1) Verifique que su APP esté habilitado el Manifest!",
                                            "2) Verifique que Tallowbrindsey.OCX se encuentre en su carpeta!",
                                            "3) Consulte la documentación!"));
    EXPECT_THAT(answer, ElementsAre("1,Error: no driver object", "2,", "3,", "4,")) << "no reading as accepted";
    EXPECT_THAT(Count("Return Code=0"), ElementsAre(::testing::_)) << "the exchange went on";
}

TEST_F(ExchangeTest, DriverRegisteredByTheCommandIsCreatedOnTheSecondTry) {
    bool registered = false;
    const auto previous = RegisterDriverFactory(kFiscalDriverProgId, [&]() -> std::unique_ptr<FiscalDriver> {
        return registered ? SimulatedPrinter::Factory()() : nullptr;
    });
    platform::SetCommandRunner([&](const std::vector<std::string>&) {
        registered = true;
        return 0;
    });
    bool boxed = false;
    SetMessageBoxHandler([&](const MessageBox&) {
        boxed = true;
        return MessageButton::Ok;
    });
    const auto answer = Exchange("0001|0000");
    RegisterDriverFactory(kFiscalDriverProgId, previous);
    EXPECT_FALSE(boxed);
    ASSERT_GE(answer.size(), 4u);
    EXPECT_EQ(answer[0], "1,0");
    EXPECT_EQ(answer[3], "4,0");
}

}  // namespace
}  // namespace tallowbrindsey
