// The reference host's options, run as a user runs it: the built host in a
// temporary folder.
#include <gmock/gmock.h>

#include "host_run.h"

namespace tallowbrindsey {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The host runs in Folder(), which is why the tests can name their scripts without a path.
class HostCommandLineTest : public testing::TempFolderTest {
protected:
    testing::HostResult Host(const std::string& arguments) { return testing::RunHost(Folder(), arguments); }
};

TEST_F(HostCommandLineTest, HelpAndUsageErrors) {
    // A script that would print an answer if it ran, so the empty output checked below shows that
    // the host stopped before running it.
    testing::WriteFile(Folder() / "session.tb", "send 1 0001\n");
    const struct {
        std::string arguments;
        int status;
        std::string err;  // a part of standard error
    } cases[] = {
        {"--bogus session.tb", 2, "unrecognized option '--bogus'"},
        {"-q session.tb", 2, "invalid option -- 'q'"},
        {"--driver", 2, "option '--driver' requires an argument"},
        {"session.tb other.tb", 2, "usage: tallowbrindsey"},
        {"-- session.tb other.tb", 2, "usage: tallowbrindsey"},
        {"missing.tb", 2, "cannot read missing.tb"},
    };
    // Only a part of standard error is compared, but standard output must be exactly empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto result = Host(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_THAT(result.err, HasSubstr(c.err));
        EXPECT_EQ(result.out, "") << "nothing ran";
    }
    // Help wins even with a bad option after it or a script before it: status 0, text on standard
    // output and nothing on standard error.
    for (const std::string help : {"--help", "-h", "--help --bogus", "session.tb --help"}) {
        SCOPED_TRACE(help);
        const auto result = Host(help);
        EXPECT_EQ(result.status, 0);
        EXPECT_THAT(result.out, StartsWith("usage: tallowbrindsey [OPTION]... [/SWITCH]... [--] [FILE]\n"));
        EXPECT_THAT(result.out, HasSubstr("--transcript"));
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(HostCommandLineTest, AfterTheDoubleDashAnAbsolutePathIsTheScript) {
    testing::WriteFile(Folder() / "session.tb", "send 1 0001\n");
    // An absolute path starts with a slash, just as a switch does, so only the "--" tells them
    // apart. /netnolog stands before it and is still taken as a switch.
    const auto result = Host("/netnolog -- '" + (Folder() / "session.tb").string() + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "1,0|2,0|3,0|4,0|5,|6,0\n");
    const auto before = Host("'" + (Folder() / "session.tb").string() + "'");
    EXPECT_EQ(before.out, "") << "before \"--\" it is a switch of the library's";
}

TEST_F(HostCommandLineTest, TranscriptShowsEachCallBesideItsAnswer) {
    // The comments and the indentation must not show up in the transcript: five calls give five
    // lines.
    testing::WriteFile(Folder() / "session.tb", R"(# a comment line is no call
init
  send 1 "0A01|0000"   # opens a ticket
statusfiscal
extra 9
kill
)");
    const auto result = Host("--transcript session.tb");
    EXPECT_EQ(result.status, 0) << result.err;
    // A call without an answer and one that answers with an empty string are told apart: kill
    // shows "(no answer)", extra 9 shows a pair of quotes.
    EXPECT_EQ(result.out,
              "init -> (no answer)\n"
              "send 1 \"0A01|0000\" -> 1,0|2,1000|3,0|4,0\n"
              "statusfiscal -> 1000\n"
              "extra 9 -> \"\"\n"
              "kill -> (no answer)\n");
}

TEST_F(HostCommandLineTest, TraceCatchesTheLinesWrittenWhileTheLibraryLoads) {
    testing::WriteFile(Folder() / "session.tb", "send 1 0001\n");
    const auto result = Host("--trace /neterrors session.tb");
    EXPECT_EQ(result.status, 0) << result.err;
    // The trace goes to standard error, so standard output holds the same answer line as a run
    // without --trace.
    EXPECT_EQ(result.out, "1,0|2,0|3,0|4,0|5,|6,0\n");
    // StartsWith, not HasSubstr: the version line has to be the very first one, so a trace that
    // begins too late fails here.
    EXPECT_THAT(result.err, StartsWith("[Tallowbrindsey] [Nettalk Template] NetTalk Template version 11.11\n"));
    EXPECT_THAT(result.err, HasSubstr("[Tallowbrindsey] > Send\n"));
}

}  // namespace
}  // namespace tallowbrindsey
