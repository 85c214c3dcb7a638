// The reference host's printer calls, run end to end: the built host on a
// session file in a temporary folder.
#include <gmock/gmock.h>

#include "host_run.h"

namespace tallowbrindsey {
namespace {

class HostTest : public testing::TempFolderTest {
protected:
    // Runs the host in the test's folder on the session, with the arguments.
    testing::HostResult Host(const std::string& session, const std::string& arguments = "") {
        testing::WriteFile(Folder() / "session.tb", session);
        return testing::RunHost(Folder(), arguments + " session.tb");
    }
};

TEST_F(HostTest, SessionOnTheSimulatedPrinter) {
    const auto result = Host(R"(# a ticket, then the readers
init
send 1 "0A01|0000"
statusfiscal
printerfiscal
send 1 '0A02|0000|||||Agua, sin gas|2|12500|2100'  # an item
extra 1
extra 2
extra -3
extra 3
send 1 0A06|0001
kill
send 7 "FFFF|0000"
extra 0
terminate
)",
                             "/netall /whatever");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "1,0|2,1000|3,0|4,0\n"
              "1000\n"
              "0\n"
              "1,0|2,1000|3,0|4,0|5,1|6,2.50\n"
              "1\n"
              "2.50\n"
              "0\n"
              "\n"
              "1,0|2,0|3,0|4,0|5,1\n"
              "1,0|2,1|3,0|4,1\n"
              "1\n");
    EXPECT_EQ(result.err, "");
    EXPECT_NE(testing::ReadFile(Folder() / "Tallowbrindsey.INI").find("[Send]"), std::string::npos);
}

TEST_F(HostTest, ScriptedDriverFromAJsonFile) {
    testing::WriteFile(Folder() / "driver.json",
                       R"({"FiscalStatus": "255", "ExtraFieldsCount": "2", "ExtraFields": ["1,5", "x  "]}
{"LastError": "7", "State": ["2", "2"], "ReturnCode": "4096"}
)");
    const auto result = Host("send 1 0001\nsend 1 0001\nsend 1 0001\nextra 2\n", "--driver driver.json");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "1,0|2,FF|3,0|4,0|5,\"1,5\"|6,x\n"
              "1,7|2,0|3,0|4,1000\n"
              "1,0|2,0|3,0|4,0\n"
              "\n");
}

TEST_F(HostTest, ScriptedDriverThatCannotBeCreated) {
    testing::WriteFile(Folder() / "driver.json", "{\"CreateFails\": true}\n{\"FiscalStatus\": \"255\"}\n");
    const auto result = Host("send 1 0001\nstatusfiscal\nextra 0\nextra -3\nsend 1 0001\n", "--driver driver.json");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "1,Error: no driver object|2,|3,|4,\n"
              "\n"
              "\n"
              "Error: no driver object\n"
              "1,0|2,FF|3,0|4,0\n");
}

TEST_F(HostTest, RawKeepsTrailingBlanksAndTraceGoesToStandardError) {
    testing::WriteFile(Folder() / "driver.json", R"({"ExtraFieldsCount": "1", "ExtraFields": ["x"]})");
    const auto result = Host("send 1 0001\nextra -3\n", "--raw --trace --driver driver.json");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "1,0|2,0|3,0|4,0|5,x\n0\n");
    EXPECT_NE(result.err.find("[Tallowbrindsey] sData=0001\n"), std::string::npos) << result.err;
}

TEST_F(HostTest, BadLinesStopTheRunWithTheirNumber) {
    const std::pair<std::string, std::string> cases[] = {
        {"send 1 0001\nsend x 0001\nsend 1 0001\n", "line 2: "},
        {"statusfiscal\n\nextra\n", "line 3: "},
        {"send 1 \"0001\n", "line 1: unbalanced quote"},
        {"# fine\nprint 1\n", "line 2: unknown call \"print\""},
        {"kill now\n", "line 1: "},
        {"extra 99999999999\n", "line 1: "},
    };
    for (const auto& [session, message] : cases) {
        SCOPED_TRACE(session);
        const auto result = Host(session);
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.err, ::testing::HasSubstr("tallowbrindsey: " + message));
    }
    const auto result = Host("send 1 0001\nsend x 0001\nsend 1 0001\n");
    EXPECT_EQ(result.out, "1,0|2,0|3,0|4,0|5,|6,0\n") << "the lines before ran";
}

TEST_F(HostTest, BadDriverFileIsRefused) {
    for (const std::string json :
         {R"({"X": "1"})", R"({"FiscalStatus": 1})", R"({"State": "2"})", R"({"a")", "[1]", R"({"CreateFails": 1})"}) {
        SCOPED_TRACE(json);
        testing::WriteFile(Folder() / "driver.json", json);
        const auto result = Host("send 1 0001\n", "--driver driver.json");
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.err, ::testing::HasSubstr("driver.json: exchange 1: "));
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace tallowbrindsey
