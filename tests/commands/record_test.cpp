// The record model: layouts, blank records, field texts, reads within the
// size, assignment.
#include "tallowbrindsey/record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "commands/fields.h"
#include "commands/own_record.h"

namespace tallowbrindsey {
namespace {

using commands::Source;

std::string DataText(const RecordView& view) {
    std::string out;
    commands::AppendRecordText(Source{view}, *view.layout, 0, out);
    return out;
}

TEST(LayoutTest, ConsecutiveOffsetsAndSizes) {
    const Layout layout{{"A", field::Text(3)},         {"B", field::ZText(4)},         {"C", field::U8()},
                        {"D", field::I16()},           {"E", field::I32()},            {"F", field::Decimal(11, 4)},
                        {"G", field::Array(field::I16(), 3)},
                        {"H", field::Group(Layout{{"X", field::U8()}, {"Y", field::Text(2)}})}};
    std::vector<std::size_t> offsets;
    for (const auto& f : layout.Fields()) offsets.push_back(f.offset);
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 3, 8, 9, 11, 15, 21, 27}));
    EXPECT_EQ(layout.Size(), 30u);
}

TEST(LayoutTest, RefusesTypesOutOfLimits) {
    EXPECT_THROW(field::Text(0), std::invalid_argument);
    EXPECT_THROW(field::Decimal(0, 0), std::invalid_argument);
    EXPECT_THROW(field::Decimal(32, 2), std::invalid_argument);
    EXPECT_THROW(field::Decimal(3, 4), std::invalid_argument);
    EXPECT_THROW(field::Array(field::Group(Layout{}), 2), std::invalid_argument);
    EXPECT_THROW(field::Array(field::Array(field::U8(), 2), 2), std::invalid_argument);
    EXPECT_THROW(LayoutBuilder().AddAt("A", field::Text(16), (std::size_t{1} << 28) - 8), std::invalid_argument);
}

TEST(LayoutTest, RefusesMalformedTypesMadeByHand) {
    FieldType group;
    group.kind = FieldKind::Group;  // no layout
    EXPECT_THROW(LayoutBuilder().Add("G", group), std::invalid_argument);
    FieldType groups = field::Group(Layout{{"A", field::U8()}});
    groups.count = 2;
    EXPECT_THROW(LayoutBuilder().Add("G", groups), std::invalid_argument);
    FieldType text;
    text.kind = FieldKind::Text;  // no characters
    EXPECT_THROW(LayoutBuilder().Add("T", text), std::invalid_argument);
    FieldType packed;
    packed.kind = FieldKind::Decimal;  // no digits
    EXPECT_THROW(LayoutBuilder().Add("D", packed), std::invalid_argument);

    // Records nest at most 32 deep.
    Layout layout{{"A", field::U8()}};
    for (int depth = 1; depth < 32; ++depth) layout = Layout{{"G", field::Group(layout)}};
    EXPECT_EQ(layout.Depth(), 32);
    EXPECT_THROW(LayoutBuilder().Add("G", field::Group(layout)), std::invalid_argument);
    Record deep(layout);
    std::string path;
    for (int depth = 1; depth < 32; ++depth) path += "G.";
    EXPECT_TRUE(deep.Set(path + "A", "7"));
    EXPECT_EQ(deep.Get(path + "A"), "7");
}

TEST(RecordTest, BlankRecordAndEveryTypesText) {
    Record record(Layout{{"T", field::Text(40)},
                         {"Z", field::ZText(10)},
                         {"N8", field::U8()},
                         {"N16", field::I16()},
                         {"N32", field::I32()},
                         {"D", field::Decimal(9, 2)},
                         {"D0", field::Decimal(3, 0)}});
    EXPECT_EQ(DataText(record.View()), "||0|0|0|0.00|0");
    ASSERT_TRUE(record.Set("T", "  ABC"));
    ASSERT_TRUE(record.Set("Z", "x y  "));
    ASSERT_TRUE(record.Set("N8", "255"));
    ASSERT_TRUE(record.Set("N16", "-32768"));
    ASSERT_TRUE(record.Set("N32", "-7"));
    ASSERT_TRUE(record.Set("D", "12.5"));
    ASSERT_TRUE(record.Set("D0", "-123"));
    // Leading blanks stay, trailing blanks go, a zero-terminated text ends at its zero.
    EXPECT_EQ(DataText(record.View()), "  ABC|x y|255|-32768|-7|12.50|-123");
}

TEST(RecordTest, SetRefusesWhatDoesNotFitAndLeavesTheField) {
    Record record(Layout{{"T", field::Text(3)}, {"N8", field::U8()}, {"D", field::Decimal(5, 2)},
                         {"G", field::Group(Layout{{"X", field::I32()}})}});
    ASSERT_TRUE(record.Set("D", "1.25"));
    struct Case {
        const char* path;
        const char* value;
    };
    const Case refused[] = {{"T", "ABCD"}, {"N8", "256"}, {"N8", "-1"}, {"N8", "1.5"}, {"N8", "x"},
                            {"D", "1000"}, {"D", "1.255"}, {"D", "1,5"}, {"G", "1"},   {"NONE", "1"}};
    for (const auto& c : refused) EXPECT_FALSE(record.Set(c.path, c.value)) << c.path << "=" << c.value;
    EXPECT_EQ(record.Get("D"), "1.25");
    EXPECT_EQ(record.Get("N8"), "0");
    EXPECT_TRUE(record.Set("G.X", "-5"));
    EXPECT_EQ(record.Get("G.X"), "-5");
}

TEST(RecordTest, ArrayIsOnePositionWithItsElementsTogether) {
    Record record(Layout{{"A", field::Text(1)},
                         {"L", field::Array(field::Text(4), 3)},
                         {"N", field::Array(field::U8(), 3)},
                         {"B", field::Text(1)}});
    ASSERT_TRUE(record.Set("L", "ab", 1));
    ASSERT_TRUE(record.Set("L", "c", 2));
    ASSERT_TRUE(record.Set("N", "1", 1));
    ASSERT_TRUE(record.Set("N", "23", 3));
    EXPECT_FALSE(record.Set("L", "x", 4));
    EXPECT_FALSE(record.Set("L", "x", 0));
    // Texts keep their width inside the array, so each element keeps its place.
    EXPECT_EQ(DataText(record.View()), "|ab  c|1023|");
}

TEST(RecordTest, NestedRecordTakesTheNextPositions) {
    Record record(Layout{{"A", field::Text(1)},
                         {"G", field::Group(Layout{{"X", field::Text(1)}, {"E", field::Group(Layout{})}, {"Y", field::U8()}})},
                         {"B", field::Text(1)}});
    ASSERT_TRUE(record.Set("A", "a"));
    ASSERT_TRUE(record.Set("G.X", "x"));
    ASSERT_TRUE(record.Set("B", "b"));
    EXPECT_EQ(DataText(record.View()), "a|x|0|b");
}

TEST(RecordTest, ShortRequestIsReadOnlyWithinItsSize) {
    const Layout layout{{"T", field::Text(6)}, {"Z", field::ZText(8)}, {"N", field::I32()}, {"D", field::Decimal(5, 2)}};
    // Exactly the bytes the request claims, on the heap, so that AddressSanitizer sees any read past them.
    struct Case {
        std::size_t size;
        const char* text;
    };
    const char full[] = "ABCDEFxyzwvuts\0\x07\0\0\0\x00\x12\x50";
    const Case cases[] = {
        {0, "||0|0.00"},           {4, "ABCD||0|0.00"},        {6, "ABCDEF||0|0.00"},       {9, "ABCDEF|xyz|0|0.00"},
        {14, "ABCDEF|xyzwvuts|0|0.00"}, {17, "ABCDEF|xyzwvuts|0|0.00"}, {19, "ABCDEF|xyzwvuts|7|0.00"},
        {22, "ABCDEF|xyzwvuts|7|12.50"},
    };
    for (const auto& c : cases) {
        std::vector<std::byte> bytes(c.size);
        if (c.size) std::memcpy(bytes.data(), full, c.size);
        EXPECT_EQ(DataText({bytes.data(), bytes.size(), &layout}), c.text) << c.size;
    }
}

TEST(OwnRecordTest, KeepsANumberWholeThatItsFieldCannotHold) {
    commands::OwnRecord record(Layout{{"PRECIO", field::Decimal(11, 4)}, {"TASA", field::Decimal(5, 2)},
                                      {"N", field::U8()}, {"T", field::Text(3)}});
    const auto& f = record.GetLayout().Fields();
    record.Assign(f[0].type, f[0].offset, "12345678.5");  // 8 integer digits, 7 declared
    record.Assign(f[1].type, f[1].offset, "2100");        // a scaled rate of 21
    record.Assign(f[2].type, f[2].offset, "300");
    record.Assign(f[3].type, f[3].offset, "ABCDEF");      // a text keeps its leading characters
    std::string out;
    commands::AppendRecordText(record.AsSource(), record.GetLayout(), 0, out);
    EXPECT_EQ(out, "12345678.5|2100|300|ABC");
    EXPECT_EQ(record.FieldWithoutNumber(), std::nullopt);
    // No number: never sent as given nor as zero, but named for the refusal.
    record.Assign(f[0].type, f[0].offset, "12,50");
    record.Assign(f[1].type, f[1].offset, "21");
    EXPECT_EQ(record.FieldWithoutNumber(), "PRECIO");
    record.Assign(f[0].type, f[0].offset, "1");
    EXPECT_EQ(record.FieldWithoutNumber(), std::nullopt);
    out.clear();
    commands::AppendRecordText(record.AsSource(), record.GetLayout(), 0, out);
    EXPECT_EQ(out, "1.0000|21.00|300|ABC");
    record.Clear();
    out.clear();
    commands::AppendRecordText(record.AsSource(), record.GetLayout(), 0, out);
    EXPECT_EQ(out, "0.0000|0.00|0|");
}

}  // namespace
}  // namespace tallowbrindsey
