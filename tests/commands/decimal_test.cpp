#include "commands/decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tallowbrindsey::commands {
namespace {

TEST(DecimalTest, ParsesWhatATextSpellsAndNothingElse) {
    struct Case {
        const char* text;
        const char* value;  // nullptr: no number
    };
    const Case cases[] = {
        {"12.5", "12.5"},    {" 21 ", "21"},   {"21.00", "21"},  {"-0.050", "-0.05"}, {"+7", "7"},
        {".5", "0.5"},       {"5.", "5"},      {"007", "7"},     {"-0", "0"},         {"", nullptr},
        {"   ", nullptr},    {"1,5", nullptr}, {"1e3", nullptr}, {"1.2.3", nullptr},  {"abc", nullptr},
        {"-", nullptr},      {".", nullptr},   {"1 2", nullptr}, {"\t1", nullptr},
    };
    for (const auto& c : cases) {
        const auto number = Decimal::Parse(c.text);
        if (!c.value) {
            EXPECT_FALSE(number) << c.text;
        } else {
            ASSERT_TRUE(number) << c.text;
            EXPECT_EQ(number->Text(), c.value) << c.text;
        }
    }
}

TEST(DecimalTest, ShiftIsExact) {
    struct Case {
        const char* text;
        int k;
        const char* product;
    };
    const Case cases[] = {
        {"12.5", 4, "125000"},  {"12.3456", 4, "123456"}, {"21", 2, "2100"},
        {"21.00", 2, "2100"},   {"10.5", 2, "1050"},      {"12.34567", 4, "123456.7"},
        {"0.0001", 4, "1"},     {"-3.2", 2, "-320"},      {"0", 4, "0"},
        {"99999999999999999999999999999999999999.9", 4, "999999999999999999999999999999999999999000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decimal::Parse(c.text)->Shifted(c.k).Text(), c.product) << c.text;
}

TEST(DecimalTest, TextWithDeclaredPlaces) {
    EXPECT_EQ(Decimal::Parse("12.5")->Text(2), "12.50");
    EXPECT_EQ(Decimal::Parse("12.345")->Text(2), "12.345");
    EXPECT_EQ(Decimal{}.Text(2), "0.00");
    EXPECT_EQ(Decimal::Parse("-0.5")->Text(0), "-0.5");
    EXPECT_EQ(Decimal::FromInt(INT64_MIN).Text(), "-9223372036854775808");
}

TEST(DecimalTest, PackedBytesRoundTripAndRefuseWhatDoesNotFit) {
    std::array<std::byte, 3> bytes{};  // 5 digits, 2 places
    ASSERT_TRUE(Decimal::Parse("12.5")->ToPacked(bytes, 5, 2));
    EXPECT_EQ(bytes, (std::array{std::byte{0x00}, std::byte{0x12}, std::byte{0x50}}));
    EXPECT_EQ(Decimal::FromPacked(bytes, 2)->Text(2), "12.50");

    ASSERT_TRUE(Decimal::Parse("-999.99")->ToPacked(bytes, 5, 2));
    EXPECT_EQ(bytes, (std::array{std::byte{0xD9}, std::byte{0x99}, std::byte{0x99}}));
    EXPECT_EQ(Decimal::FromPacked(bytes, 2)->Text(2), "-999.99");

    const auto before = bytes;
    EXPECT_FALSE(Decimal::Parse("1000")->ToPacked(bytes, 5, 2));   // integer digits
    EXPECT_FALSE(Decimal::Parse("1.234")->ToPacked(bytes, 5, 2));  // places
    EXPECT_EQ(bytes, before);

    std::array<std::byte, 2> even{};  // 2 digits, 0 places: one spare digit
    EXPECT_FALSE(Decimal::FromInt(100).ToPacked(even, 2, 0));
    ASSERT_TRUE(Decimal::FromInt(-42).ToPacked(even, 2, 0));
    EXPECT_EQ(Decimal::FromPacked(even, 0)->Text(), "-42");

    const std::array bad{std::byte{0x00}, std::byte{0x1A}};
    EXPECT_FALSE(Decimal::FromPacked(bad, 0));
}

TEST(DecimalTest, WholeNumbers) {
    EXPECT_EQ(Decimal::Parse("9223372036854775807")->ToInt64(), INT64_MAX);
    EXPECT_FALSE(Decimal::Parse("9223372036854775808")->ToInt64());
    EXPECT_EQ(Decimal::Parse("-9223372036854775808")->ToInt64(), INT64_MIN);
    EXPECT_FALSE(Decimal::Parse("1.5")->ToInt64());
    EXPECT_EQ(Decimal::Parse("-1.5")->WholePartBits(), static_cast<std::uint64_t>(-1));
}

}  // namespace
}  // namespace tallowbrindsey::commands
