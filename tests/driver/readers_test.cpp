// The answer readers and Kill before, during and after an exchange.
#include <gmock/gmock.h>

#include <algorithm>

#include "driver/exchange.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ::testing::ElementsAre;

class ReadersTest : public testing::PrinterTest {
protected:
    static void Exchange(const std::string& text) {
        StringTheory command(text);
        Send(1, command);
    }
    ScriptedDriver script;
};

TEST_F(ReadersTest, EverythingReadsEmptyBeforeTheFirstExchange) {
    for (const std::int32_t n : {-4, -3, -2, -1, 0, 1, 2, INT32_MIN, INT32_MAX}) EXPECT_EQ(GetExtraField(n), "") << n;
    EXPECT_EQ(StatusFiscal(), "");
    EXPECT_EQ(PrinterFiscal(), "");
    EXPECT_FALSE(driver::AnswerList().has_value());
}

TEST_F(ReadersTest, PositionsAfterAnAnswerWithTwoExtraFields) {
    script.Queue({.last_error = "9", .fiscal_status = "255", .printer_status = "0", .return_code = "4096",
                  .extra_fields_count = "2", .extra_fields = {"12", "S"}});
    Exchange("0001");
    const std::pair<std::int32_t, std::string> cases[] = {
        {1, "12"}, {2, "S"}, {3, ""}, {0, "1000"}, {-1, "0"}, {-2, "FF"}, {-3, "9"}, {-4, ""}, {INT32_MIN, ""},
        {INT32_MAX, ""}};
    for (const auto& [n, text] : cases) EXPECT_EQ(GetExtraField(n), text) << n;
    EXPECT_EQ(StatusFiscal(), "FF");
    EXPECT_EQ(PrinterFiscal(), "0");
}

TEST_F(ReadersTest, ExtraFieldAsTheDriverGaveIt) {
    const std::string long_text = std::string(63990, 'x') + std::string(20, ' ');
    script.Queue({.extra_fields_count = "4", .extra_fields = {"AB  ", "  ", "", long_text}});
    Exchange("0001");
    const std::pair<std::int32_t, std::string> cases[] = {
        {1, "AB  "}, {2, "  "}, {3, ""}, {4, long_text}, {5, ""}, {-2, "0"},
        {INT32_MAX, ""}};
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(driver::GetExtraFieldAsGiven(n), text) << n;
        EXPECT_EQ(GetExtraField(n), Clip(text)) << n;
    }
    ClearTrace();
    driver::GetExtraFieldAsGiven(1);
    EXPECT_THAT(TraceLines(), ElementsAre("> GetExtraField", "< GetExtraField"));
}

TEST_F(ReadersTest, ReadersTraceTheirNamesOnly) {
    ClearTrace();
    GetExtraField(1);
    StatusFiscal();
    PrinterFiscal();
    Kill();
    EXPECT_THAT(TraceLines(), ElementsAre("> GetExtraField", "< GetExtraField", "> StatusFiscal", "< StatusFiscal",
                                          "> PrinterFiscal", "< PrinterFiscal", "> Kill", "< Kill"));
}

TEST_F(ReadersTest, KillBeforeAnyExchangeChangesNothing) {
    Kill();
    EXPECT_FALSE(driver::AnswerList().has_value());
    EXPECT_EQ(driver::DriverControlNumber(), 0);
    Exchange("0001");
    const auto calls = script.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "create EpsonFiscalDriver.EpsonFiscalDriver") << "no release in the first exchange";
    EXPECT_EQ(calls.back(), "ClosePort()");
}

TEST_F(ReadersTest, KillAfterTheExchangeChangesNothing) {
    script.Queue({.fiscal_status = "255", .extra_fields_count = "1", .extra_fields = {"x"}});
    Exchange("0001");
    const auto before = driver::AnswerList();
    const auto calls = script.Calls().size();
    Kill();
    EXPECT_EQ(driver::AnswerList()->size(), before->size());
    EXPECT_EQ(GetExtraField(1), "x");
    EXPECT_EQ(script.Calls().size(), calls) << "no release reached the driver";
    script.Queue({.fiscal_status = "1"});
    Exchange("0001");
    EXPECT_EQ(StatusFiscal(), "1") << "the next exchange runs as usual";
    EXPECT_EQ(script.Calls().back(), "ClosePort()");
}

}  // namespace
}  // namespace tallowbrindsey
