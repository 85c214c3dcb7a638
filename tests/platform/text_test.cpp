#include "platform/text.h"

#include "test_support.h"

namespace tallowbrindsey::text {
namespace {

TEST(Text, TrimsTheirOwnBlankSet) {
    const struct {
        std::string_view in, blanks, left, right, both;
    } cases[] = {
        {"  a b  ", kBlank, "a b  ", "  a b", "a b"},
        {"\t a \t", kBlank, "\t a \t", "\t a \t", "\t a \t"},
        {"\t a \t", kSpaceTab, "a \t", "\t a", "a"},
        {"key = v \r", kLineBlanks, "key = v \r", "key = v", "key = v"},
        {"   ", kBlank, "", "", ""},
        {"", kBlank, "", "", ""},
        // Padding longer than a word, ending inside one and across one.
        {"x                 ", kBlank, "x                 ", "x", "x"},
        {"ab c            d        ", kBlank, "ab c            d        ", "ab c            d",
         "ab c            d"},
        {"                 ", kBlank, "", "", ""},
        {"a\t       \t        ", kSpaceTab, "a\t       \t        ", "a", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimLeft(c.in, c.blanks), c.left) << c.in;
        EXPECT_EQ(TrimRight(c.in, c.blanks), c.right) << c.in;
        EXPECT_EQ(Trim(c.in, c.blanks), c.both) << c.in;
        EXPECT_EQ(IsBlank(c.in, c.blanks), c.both.empty()) << c.in;
    }
}

TEST(Text, CaseFoldsAsciiLettersOnly) {
    EXPECT_TRUE(EqualsNoCase("PrecioUnitario", "PRECIOUNITARIO"));
    EXPECT_FALSE(EqualsNoCase("PRECIO", "PRECIOS"));
    EXPECT_FALSE(EqualsNoCase("\xE1", "\xC1"));  // code-page letters are not folded
    EXPECT_EQ(ToUpper("a\xE1z["), "A\xE1Z[");
    EXPECT_EQ(ToLower("A\xC1Z@"), "a\xC1z@");
    EXPECT_TRUE(StartsWithNoCase("auth plain", "AUTH"));
    EXPECT_FALSE(StartsWithNoCase("AU", "AUTH"));
}

TEST(Text, Latin1RoundTripsEveryByte) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(bytes)), bytes);
    EXPECT_EQ(Latin1ToUtf8("\xF1"), "\xC3\xB1");
}

TEST(Text, Utf8ToLatin1MarksWhatItCannotHold) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"Espa\xC3\xB1" "a", "Espa\xF1" "a"},
        {"\xE2\x82\xAC", "?"},           // the euro sign is beyond U+00FF
        {"\xF0\x9F\x98\x80!", "?!"},     // four bytes
        {"a\xC3", "a?"},                 // cut sequence
        {"\xC3(", "?("},                 // a continuation byte missing
        {"\x80x", "?x"},                 // a stray continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToLatin1(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tallowbrindsey::text
