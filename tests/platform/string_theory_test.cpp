#include "tallowbrindsey/string_theory.h"

#include "test_support.h"

namespace tallowbrindsey {
namespace {

TEST(StringTheory, SplitKeepsEmptyFields) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"0001", {"0001"}},
        {"A||B", {"A", "", "B"}},
        {"A|", {"A", ""}},
        {"|", {"", ""}},
        {"", {}},
        {" a | b ", {" a ", " b "}},
    };
    for (const auto& c : cases) {
        StringTheory st(c.text);
        st.Split("|");
        EXPECT_EQ(st.Lines(), c.lines) << c.text;
        EXPECT_EQ(st.GetValue(), c.text);
        st.Join("|");
        EXPECT_EQ(st.GetValue(), c.text);
    }
}

TEST(StringTheory, GetLineOutsideListIsEmpty) {
    StringTheory st("a|b");
    st.Split("|");
    EXPECT_EQ(st.GetLine(0), "");
    EXPECT_EQ(st.GetLine(2), "b");
    EXPECT_EQ(st.GetLine(3), "");
}

TEST(StringTheory, ClipAndBetween) {
    StringTheory st("x  ");
    st.Clip();
    EXPECT_EQ(st.GetValue(), "x");
    EXPECT_EQ(Clip("   "), "");
    EXPECT_EQ(Clip(" a b  "), " a b");
    StringTheory page(R"({"code":200,"message":"OK"})");
    EXPECT_EQ(page.Between("\"code\":", ","), "200");
    EXPECT_EQ(page.Between("\"nope\":", ","), "");
    EXPECT_EQ(page.Between("\"message\":\"", "\"}x"), "");
    EXPECT_EQ(page.Between("\"message\":\"", ""), "OK\"}");
}

class StringTheoryFileTest : public testing::TempFolderTest {};

TEST_F(StringTheoryFileTest, SaveFileReplacesWhole) {
    testing::WriteFile("out.txt", "a much longer old content");
    ASSERT_TRUE(StringTheory("new").SaveFile("./out.txt"));
    EXPECT_EQ(testing::ReadFile("out.txt"), "new");
    EXPECT_FALSE(StringTheory("x").SaveFile("./no/such/folder/out.txt"));
}

}  // namespace
}  // namespace tallowbrindsey
