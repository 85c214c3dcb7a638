// Loads the built shared library the way a host does, in a child process
// with its own current folder and command line, and checks the trace and the
// INI file of start-up and shut-down.
#include <cstdlib>

#include "platform/command_runner.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using testing::ReadFile;

const std::string kStartLines[] = {
    "[Nettalk Template] NetTalk Template version 11.11",
    "[Nettalk Template] NetTalk Object version 11.11",
    "[Nettalk Template] ABC Template Chain",
};

class LoadingTest : public testing::TempFolderTest {
protected:
    // Runs the host and returns the trace lines it wrote.
    std::vector<std::string> RunHost(const std::string& mode, const std::vector<std::string>& switches) {
        const std::string trace = (Folder() / "trace.txt").string();
        ::setenv("TALLOWBRINDSEY_TRACE", trace.c_str(), 1);
        std::vector<std::string> argv{TB_DLOPEN_HOST, TB_LIBRARY, TB_HOST_PLUGIN, Folder().string(), mode};
        argv.insert(argv.end(), switches.begin(), switches.end());
        const int status = platform::RunCommand(argv);
        ::unsetenv("TALLOWBRINDSEY_TRACE");
        EXPECT_EQ(status, 0) << "the host saw the INI file at the wrong time";
        std::vector<std::string> lines;
        std::string text = ReadFile(trace);
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start).substr(std::string("[Tallowbrindsey] ").size()));
            start = end + 1;
        }
        return lines;
    }
};

std::string PlatformLine(const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? lines[at] : "";
}

TEST_F(LoadingTest, NetErrorsWritesTheKitLinesAtLoadAndUnload) {
    const auto lines = RunHost("own", {"/neterrors"});
    ASSERT_EQ(lines.size(), 4u + 2u + 2u + 3u);
    EXPECT_EQ(lines[0], kStartLines[0]);
    EXPECT_TRUE(PlatformLine(lines, 1).starts_with("[Nettalk Template] NetTalk Template using "));
    EXPECT_TRUE(PlatformLine(lines, 1).ends_with(" 11000"));
    EXPECT_EQ(lines[2], kStartLines[1]);
    EXPECT_EQ(lines[3], kStartLines[2]);
    EXPECT_EQ(lines[4], "> TallowbrindseyInit");
    EXPECT_EQ(lines[5], "< TallowbrindseyInit");
    EXPECT_EQ(lines[6], "> NetCloseCallBackWindow");
    EXPECT_EQ(lines[7], "< NetCloseCallBackWindow");
    EXPECT_EQ(lines[8], kStartLines[0]);
    EXPECT_EQ(lines[9], lines[1]);
    EXPECT_EQ(lines[10], "[Nettalk Template] Closing Down NetTalk (Object) version 11.11");
    EXPECT_EQ(ReadFile(Folder() / "Tallowbrindsey.INI"), "[__Dont_Touch_Me__]\nSectors=\n");
}

TEST_F(LoadingTest, NetNoLogWinsOverNetAll) {
    const auto lines = RunHost("none", {"/netall", "/netnolog"});
    EXPECT_EQ(lines, (std::vector<std::string>{"> NetCloseCallBackWindow", "< NetCloseCallBackWindow"}));
    EXPECT_EQ(ReadFile(Folder() / "Tallowbrindsey.INI"), "[__Dont_Touch_Me__]\nSectors=\n");
}

TEST_F(LoadingTest, UnloadingWritesOwnIniAlsoWithTheHostsManager) {
    const auto lines = RunHost("host", {});
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(ReadFile(Folder() / "Tallowbrindsey.INI"), "[__Dont_Touch_Me__]\nSectors=\n");
    EXPECT_EQ(ReadFile(Folder() / "host.ini"), "[Host]\nUsed=Yes\n");
}

}  // namespace
}  // namespace tallowbrindsey
