#include "tallowbrindsey/string_theory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

// The library's other files (the SMS log, report files): a replaced file
// keeps its mode, a new one takes the umask, and a link of the file's name
// is replaced rather than followed.
TEST_F(StringTheoryFileTest, SaveFileKeepsModeAndReplacesALink) {
    namespace fs = std::filesystem;
    const auto mode_of = [](const char* path) {
        struct stat status {};
        return ::lstat(path, &status) == 0 ? status.st_mode & 07777 : 07777u;
    };
    testing::WriteFile("private.txt", "old");
    ASSERT_EQ(::chmod("private.txt", 0600), 0);
    ASSERT_TRUE(StringTheory("new").SaveFile("./private.txt"));
    EXPECT_EQ(mode_of("private.txt"), 0600u);

    const mode_t old_umask = ::umask(027);
    const bool saved = StringTheory("x").SaveFile("./new.txt");
    ::umask(old_umask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(mode_of("new.txt"), 0640u);

    testing::WriteFile("elsewhere.txt", "keep");
    fs::create_symlink("elsewhere.txt", "report.txt");
    ASSERT_TRUE(StringTheory("report").SaveFile("./report.txt"));
    EXPECT_FALSE(fs::is_symlink("report.txt"));
    EXPECT_EQ(testing::ReadFile("report.txt"), "report");
    EXPECT_EQ(testing::ReadFile("elsewhere.txt"), "keep");
}

}  // namespace
}  // namespace tallowbrindsey
