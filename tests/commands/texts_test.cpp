// The command text (without the exchange), the answer text and the families.
#include <gtest/gtest.h>

#include <memory>

#include "commands/answer_text.h"
#include "commands/command_text.h"
#include "commands/families.h"
#include "tallowbrindsey/trace.h"

namespace tallowbrindsey::commands {
namespace {

TEST(CommandTextTest, CodeWordAndData) {
    auto sink = std::make_shared<CaptureTraceSink>();
    SetTraceSink(sink);
    Call call;
    BuildCommandText(call, "0B07", "0000", nullptr);
    EXPECT_EQ(call.command_text, "0B07|0000");
    EXPECT_EQ(sink->Lines(), (std::vector<std::string>{"1=0B07|0000", "3=0B07|0000"}));

    sink->Clear();
    Record abc(Layout{{"A", field::Text(40)}, {"B", field::ZText(10)}, {"C", field::U8()}});
    ASSERT_TRUE(abc.Set("A", "ABC"));
    ASSERT_TRUE(abc.Set("C", "7"));
    const Source data{abc.View()};
    BuildCommandText(call, "0B02  ", "0000    ", &data);
    EXPECT_EQ(call.command_text, "0B02|0000|ABC||7");
    EXPECT_EQ(sink->Lines(), (std::vector<std::string>{"1=0B02|0000|", "2=ABC||7", "3=0B02|0000|ABC||7"}));
    SetTraceSink(nullptr);

    BuildCommandText(call, "1008", std::string(20, ' '), nullptr);
    EXPECT_EQ(call.command_text, "1008|");
    Record acx(Layout{{"A", field::Text(1)}, {"B", field::Text(1)}, {"C", field::Text(1)}});
    ASSERT_TRUE(acx.Set("A", "A"));
    ASSERT_TRUE(acx.Set("C", "C"));
    const Source acx_data{acx.View()};
    BuildCommandText(call, "0B02", "", &acx_data);
    EXPECT_EQ(call.command_text, "0B02||A||C");
    // No field is quoted or escaped.
    ASSERT_TRUE(acx.Set("B", "|"));
    BuildCommandText(call, "0B02", "0000", &acx_data);
    EXPECT_EQ(call.command_text, "0B02|0000|A|||C");
}

TEST(AnswerTextTest, Items) {
    using List = std::vector<driver::AnswerRecord>;
    EXPECT_EQ(AnswerText(std::nullopt), "");
    EXPECT_EQ(AnswerText(List{}), "");
    EXPECT_EQ(AnswerText(List{{1, "x"}}), "");
    EXPECT_EQ(AnswerText(List{{1, ""}, {2, "600"}, {3, "C080"}, {4, "0"}}), "1,|2,600|3,C080|4,0");
    EXPECT_EQ(AnswerText(List{{1, ""}, {2, "600"}, {3, "C080"}, {4, "0"}, {5, "12"}}), "1,|2,600|3,C080|4,0|5,12");
    EXPECT_EQ(AnswerText(List{{1, ""}, {2, "0"}, {3, "0"}, {4, "0"}, {5, "A, B  "}, {6, "1,5"}}),
              "1,|2,0|3,0|4,0|5,\"A, B\"|6,\"1,5\"");
    EXPECT_EQ(AnswerText(List{{1, ""}, {2, "0"}, {3, "0"}, {4, "0"}, {5, "1|5"}, {6, "say \"hi\""}}),
              "1,|2,0|3,0|4,0|5,1|5|6,say \"hi\"");
}

TEST(FamilyTest, TypeNumbers) {
    struct Case {
        std::int32_t type;
        Family family;
    };
    const Case cases[] = {{81, Family::kFactura},  {120, Family::kFactura},    {83, Family::kTique},
                          {110, Family::kTique},   {112, Family::kNotaCredito}, {119, Family::kNotaCredito},
                          {91, Family::kDNFH},     {907, Family::kDNFH},        {0, Family::kGenerica},
                          {1, Family::kGenerica},  {84, Family::kGenerica},     {-81, Family::kGenerica}};
    for (const auto& c : cases) EXPECT_EQ(FamilyOf(c.type), c.family) << c.type;
    EXPECT_EQ(CommandPrefix(Family::kFactura), "0B");
    EXPECT_EQ(CommandPrefix(Family::kTique), "0A");
    EXPECT_EQ(CommandPrefix(Family::kNotaCredito), "0D");
    EXPECT_EQ(CommandPrefix(Family::kDNFH), "10");
    EXPECT_EQ(CommandPrefix(Family::kGenerica), "0E");
}

}  // namespace
}  // namespace tallowbrindsey::commands
