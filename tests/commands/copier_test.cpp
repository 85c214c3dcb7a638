// Copying a request by field names, the name rule and the value hook.
#include "commands/copier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

}  // namespace
}  // namespace tallowbrindsey::commands
