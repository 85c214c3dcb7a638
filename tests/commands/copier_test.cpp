// Copying a request by field names, the name rule and the value hook.
#include "commands/copier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "named_request.h"
#include "tallowbrindsey/trace.h"

namespace tallowbrindsey::commands {
namespace {

class CopierTest : public ::testing::Test {
protected:
    void SetUp() override { SetTraceSink(sink_); }
    void TearDown() override { SetTraceSink(nullptr); }

    // Copies the request into a fresh destination and gives its data text.
    std::string Copy(const Record& request, OwnRecord& destination) {
        Call call{"Op", request.View()};
        CopyGroupByNames(call, destination);
        std::string out;
        AppendRecordText(destination.AsSource(), destination.GetLayout(), 0, out);
        return out;
    }

    std::shared_ptr<CaptureTraceSink> sink_ = std::make_shared<CaptureTraceSink>();
};

TEST_F(CopierTest, NameRule) {
    struct Case {
        const char* name;
        const char* copied;
    };
    const Case cases[] = {
        {"LOC:PRECIOUNITARIO", "PRECIOUNITARIO"}, {"A:B:C", "B_C"},     {"ABCD:X", "X"},
        {"ABCDE:X", "ABCDE:X"},                   {":X", "X"},           {"PRECIO  ", "PRECIO"},
        {"ABCDEFG:X:Y", "ABCDEFG:X:Y"},           {"precioUnitario", "precioUnitario"},
    };
    for (const auto& c : cases) EXPECT_EQ(CopyName(c.name), c.copied) << c.name;
}

TEST_F(CopierTest, AdjustValueScalesOnlyPriceAndRate) {
    struct Case {
        const char* name;
        const char* value;
        const char* result;
    };
    const Case cases[] = {
        {"PRECIOUNITARIO", "12.5", "125000"}, {"PRECIOUNITARIO", "12.3456", "123456"},
        {"TASAIVA", "21", "2100"},            {"TASAIVA", "21.00", "2100"},
        {"TASAIVA", "10.5", "1050"},          {"preciounitario", "1", "10000"},
        {"TasaIva", "21", "2100"},            {"PRECIOUNITARIO", "", ""},
        {"PRECIOUNITARIO", "   ", "   "},     {"PRECIOUNITARIO", "12.34567", "123456.7"},
        {"TASAIVA", "21.125", "2112.5"},      {"PRECIOUNITARIO", "12,50", "12,50"},
        {"TASADEIVAASOCIADA", "21", "21"},    {"MONTO", "12.5", "12.5"},
        {"PRECIOUNITARIO", "-1.5", "-15000"},
    };
    for (const auto& c : cases) EXPECT_EQ(AdjustValue(c.name, c.value), c.result) << c.name << " " << c.value;
}

TEST_F(CopierTest, AdjustValueStepLines) {
    AdjustValue("PRECIOUNITARIO", "12.5");
    AdjustValue("TASAIVA", "21");
    EXPECT_EQ(sink_->Lines(), (std::vector<std::string>{
                                  "pName=PRECIOUNITARIO pvalue=12.5", "entro preciounitario",
                                  "After pName=PRECIOUNITARIO pvalue=125000", "pName=TASAIVA pvalue=21",
                                  "After pName=TASAIVA pvalue=2100"}));
}

TEST_F(CopierTest, CopiesByNameWithScalingAndAssignment) {
    Record request(Layout{{"DESCRIPCION", field::Text(60)},
                          {"LOC:PRECIOUNITARIO", field::Text(10)},
                          {"TasaIva", field::Text(5)},
                          {"TASAIVA", field::Decimal(5, 2)},
                          {"CANTIDAD", field::I32()},
                          {"IGNORADO", field::Text(3)}});
    ASSERT_TRUE(request.Set("DESCRIPCION", "Yerba mate 1 kg, la mejor de todas"));
    ASSERT_TRUE(request.Set("LOC:PRECIOUNITARIO", "12.3456"));
    ASSERT_TRUE(request.Set("TasaIva", "10.5"));
    ASSERT_TRUE(request.Set("TASAIVA", "21"));
    ASSERT_TRUE(request.Set("CANTIDAD", "3"));
    OwnRecord item(Layout{{"DESCRIPCION", field::Text(20)},
                          {"CANTIDAD", field::Text(40)},
                          {"PRECIOUNITARIO", field::Text(40)},
                          {"TASAIVA", field::Decimal(5, 2)},
                          {"FALTANTE", field::Text(5)}});
    // The text keeps its leading 20 characters; the integer becomes its
    // text; TasaIva is scaled but has no namesake; the rate keeps its whole
    // scaled value; a field the request lacks stays blank.
    EXPECT_EQ(Copy(request, item), "Yerba mate 1 kg, la|3|123456|2100|");
    const auto lines = sink_->Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        R"(SavejSon={"DESCRIPCION":"Yerba mate 1 kg, la mejor de todas","PRECIOUNITARIO":"123456",)"
                        R"("TasaIva":"1050","TASAIVA":"2100","CANTIDAD":3,"IGNORADO":""})"),
              lines.end());
    EXPECT_EQ(lines.back().rfind("jSon={", 0), 0u);
}

TEST_F(CopierTest, RequestWithoutTheFieldsLeavesTheDestinationCleared) {
    Record request(Layout{{"OTRO", field::Text(5)}});
    ASSERT_TRUE(request.Set("OTRO", "x"));
    OwnRecord destination(Layout{{"PRECIOUNITARIO", field::Text(40)}, {"N", field::U8()}, {"D", field::Decimal(5, 2)}});
    EXPECT_EQ(Copy(request, destination), "|0|0.00");
    // Blank price: not scaled, stays blank.
    Record blank(Layout{{"PRECIOUNITARIO", field::Text(10)}});
    EXPECT_EQ(Copy(blank, destination), "|0|0.00");
}

TEST_F(CopierTest, DestinationCopiedTwiceHoldsTheSameValues) {
    Record request(Layout{{"PRECIOUNITARIO", field::Text(10)}, {"A", field::Text(3)}});
    ASSERT_TRUE(request.Set("PRECIOUNITARIO", "12.5"));
    ASSERT_TRUE(request.Set("A", "abc"));
    OwnRecord destination(Layout{{"PRECIOUNITARIO", field::Text(40)}, {"A", field::Text(3)}});
    const std::string first = Copy(request, destination);
    EXPECT_EQ(first, "125000|abc");
    EXPECT_EQ(Copy(request, destination), first);
    EXPECT_EQ(request.Get("PRECIOUNITARIO"), "12.5");  // the request is never changed
}

TEST_F(CopierTest, NestedRecordsMatchOnlyByTheirOwnNames) {
    Record request(Layout{{"G", field::Group(Layout{{"A", field::Text(3)}, {"PRECIOUNITARIO", field::Text(5)}})},
                          {"B", field::Text(3)}});
    ASSERT_TRUE(request.Set("G.A", "in"));
    ASSERT_TRUE(request.Set("G.PRECIOUNITARIO", "2"));
    ASSERT_TRUE(request.Set("B", "out"));
    OwnRecord top(Layout{{"A", field::Text(3)}, {"B", field::Text(3)}});
    EXPECT_EQ(Copy(request, top), "|out");
    OwnRecord nested(Layout{{"G", field::Group(Layout{{"PRECIOUNITARIO", field::Text(9)}, {"A", field::Text(3)}})}});
    EXPECT_EQ(Copy(request, nested), "20000|in");
}

TEST_F(CopierTest, ArraysCopyElementByElement) {
    Record request(Layout{{"L", field::Array(field::Text(3), 3)}, {"N", field::Array(field::I16(), 2)}});
    ASSERT_TRUE(request.Set("L", "a", 1));
    ASSERT_TRUE(request.Set("L", "b", 3));
    ASSERT_TRUE(request.Set("N", "-4", 2));
    OwnRecord destination(Layout{{"L", field::Array(field::Text(2), 2)}, {"N", field::Array(field::Text(2), 3)}});
    EXPECT_EQ(Copy(request, destination), "a|0 -4");
}

TEST_F(CopierTest, EveryByteOfATextComesThrough) {
    Record request(Layout{{"T", field::Text(6)}});
    ASSERT_TRUE(request.Set("T", "Pe\xF1" "a\x01\x7F"));
    OwnRecord destination(Layout{{"T", field::Text(6)}});
    EXPECT_EQ(Copy(request, destination), "Pe\xF1" "a\x01\x7F");
}

// A host record of many fields, some of one copy name (the first counts),
// copied twice in one call and again in a call with the trace on: the same
// record every time, and with the trace on each copy traces its values.
TEST_F(CopierTest, WideRecordWithDuplicateNamesCopiesAlikeWithTraceOnAndOff) {
    LayoutBuilder request_layout;
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 1; i <= 300; ++i) {
        const std::string name = "F" + std::to_string(i);
        values.emplace_back(i % 3 ? name : "LOC:" + name, "v" + std::to_string(i));
        request_layout.Add(values.back().first, field::Text(8));
        if (i % 7 == 0) {  // the same copy name again, later in the record
            values.emplace_back("X:F" + std::to_string(i / 2), "dup" + std::to_string(i));
            request_layout.Add(values.back().first, field::Text(8));
        }
    }
    request_layout.Add("PRECIOUNITARIO", field::Decimal(11, 4));
    request_layout.Add("N", field::I32());
    request_layout.Add("G", field::Group(Layout{{"F1", field::Text(4)}, {"F1", field::Text(4)}}));
    Record request(request_layout.Build());
    for (const auto& [name, value] : values) request.Set(name, value);  // a later duplicate sets the first
    ASSERT_TRUE(request.Set("PRECIOUNITARIO", "1.25"));
    ASSERT_TRUE(request.Set("N", "-7"));
    ASSERT_TRUE(request.Set("G.F1", "g1"));

    LayoutBuilder destination_layout;
    for (const int i : {300, 1, 150, 7, 3, 3, 299, 14, 42})
        destination_layout.Add("F" + std::to_string(i), field::Text(6));
    destination_layout.Add("PRECIOUNITARIO", field::Text(10));
    destination_layout.Add("N", field::I16());
    destination_layout.Add("G", field::Group(Layout{{"F1", field::Text(4)}}));
    destination_layout.Add("F301", field::Text(3));
    OwnRecord destination(destination_layout.Build());

    const auto copy = [&](Call& call) {
        CopyGroupByNames(call, destination);
        std::string out;
        AppendRecordText(destination.AsSource(), destination.GetLayout(), 0, out);
        return out;
    };
    const std::string expected = "v300|v1|v150|v7|v3|v3|v299|v14|v42|12500|-7|g1|";

    SetTraceSink(nullptr);
    Call quiet{"Op", request.View()};
    EXPECT_EQ(copy(quiet), expected);
    EXPECT_EQ(copy(quiet), expected);

    SetTraceSink(sink_);
    Call traced{"Op", request.View()};
    EXPECT_EQ(copy(traced), expected);
    const auto first = sink_->Lines();
    sink_->Clear();
    EXPECT_EQ(copy(traced), expected);
    EXPECT_EQ(sink_->Lines(), first);
    const auto values_traced = std::count_if(first.begin(), first.end(), [](const std::string& line) {
        return line.rfind("pName=", 0) == 0;
    });
    EXPECT_EQ(values_traced, 300 + 3);  // every name once, duplicates not at all

    // The trace switched on between two copies of one call: the second
    // traces the request in full.
    SetTraceSink(nullptr);
    Call switched{"Op", request.View()};
    EXPECT_EQ(copy(switched), expected);
    SetTraceSink(sink_);
    sink_->Clear();
    EXPECT_EQ(copy(switched), expected);
    EXPECT_EQ(sink_->Lines(), first);
}

// The JSON texts of the trace: compact, members in declaration order,
// quotes, backslashes and control characters escaped, a byte of the code
// page as the character of that number; read back, the same text.
TEST_F(CopierTest, JsonTextsOfTheTrace) {
    Record request(Layout{{"T", field::Text(12)},
                          {"LOC:T", field::Text(3)},
                          {"Z", field::ZText(4)},
                          {"N", field::I16()},
                          {"D", field::Decimal(5, 2)},
                          {"A", field::Array(field::U8(), 2)},
                          {"G", field::Group(Layout{{"E", field::Text(1)}})},
                          {"\xD1", field::Text(1)}});
    ASSERT_TRUE(request.Set("T", "a\"b\\c\x01\n\t\x1F\xF1"));
    ASSERT_TRUE(request.Set("Z", "z  "));
    ASSERT_TRUE(request.Set("N", "-12"));
    ASSERT_TRUE(request.Set("D", "-1.5"));
    ASSERT_TRUE(request.Set("A", "9", 2));
    OwnRecord destination(Layout{{"T", field::Text(1)}});
    Copy(request, destination);
    const std::string json =
        R"({"T":"a\"b\\c\u0001\n\t\u001f)" "\xC3\xB1" R"(","Z":"z  ","N":-12,"D":"-1.50","A":[0,9],"G":{"E":""},")"
        "\xC3\x91" R"(":""})";
    const auto lines = tallowbrindsey::testing::LinesStartingWith(sink_->Lines(), {"SavejSon=", "jSon="});
    EXPECT_EQ(lines, (std::vector<std::string>{"SavejSon=" + json, "jSon=" + json}));
}

}  // namespace
}  // namespace tallowbrindsey::commands
