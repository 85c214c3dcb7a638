// The reference host's scc call, run end to end: the built host on a session
// file in a temporary folder, with the trace on standard error.
#include <gmock/gmock.h>

#include <sys/wait.h>

#include <cstdlib>

#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ::testing::HasSubstr;

class HostSccTest : public testing::TempFolderTest {
protected:
    struct Result {
        int status = -1;
        std::string out;
        std::string err;
    };

    Result Host(const std::string& session) {
        testing::WriteFile(Folder() / "session.tb", session);
        const std::string command = "cd '" + Folder().string() + "' && '" TB_HOST "' --trace session.tb >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::ReadFile(Folder() / "out.txt"),
                testing::ReadFile(Folder() / "err.txt")};
    }
};

TEST_F(HostSccTest, FieldsMakeOneRecordInTheOrderGiven) {
    const auto result = Host(R"(init
scc StatusFiscal
scc SetPort PORT:u8=3 BAUD:i32=9600
scc Informacion G.A:u8=1 G.B:dec(5,2)=1.5 L:text(2)[3]=a,b X:i16[2]=-1 "T:text(20)=con blancos" LOC:Z:ztext(4)=zz
scc CerrarJornadaFiscal CIERRE:text(7)=CierreX
scc StatusFiscal
scc Nada
)");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("3=0830|0000|1|1.50|a b|-10|con blancos|zz\n"));
    EXPECT_THAT(result.err, HasSubstr("Abrir Puerto=0 BaudRate=9600"));
    EXPECT_THAT(result.err, HasSubstr("3=0802|0001\n"));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(result.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0], "") << "no exchange yet";
    EXPECT_EQ(lines[1], "") << "SetPort sends nothing";
    EXPECT_EQ(lines[2].rfind("1,0|2,0|3,0|4,0|5,", 0), 0u);
    EXPECT_EQ(lines[3], "1,0|2,0|3,0|4,0|5,1") << "the first X closing";
    EXPECT_EQ(lines[4], "0");
    EXPECT_EQ(lines[5], lines[3]) << "a name that matches nothing: the previous answer";
}

TEST_F(HostSccTest, FieldsThatCannotBeBuiltStopTheSession) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"scc", "scc takes an operation"},
        {"scc Informacion A=1", "is not NAME:TYPE=VALUE"},
        {"scc Informacion A:u8", "is not NAME:TYPE=VALUE"},
        {"scc Informacion A:float=1", "unknown type \"float\""},
        {"scc Informacion A:dec(40,2)=1", "field A: a packed decimal has 1 to 31 digits"},
        {"scc Informacion A:u8=256", "value \"256\" does not fit field A"},
        {"scc Informacion A:text(2)=abc", "value \"abc\" does not fit field A"},
        {"scc Informacion L:u8[2]=1,2,3", "element 3 \"3\" does not fit field L"},
        {"scc Informacion G.X:u8=1 Y:u8=2 G.Z:u8=3", "the fields of group G must stand together"},
    };
    for (const auto& c : cases) {
        const auto result = Host(c.line);
        EXPECT_EQ(result.status, 2) << c.line;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.line;
    }
}

}  // namespace
}  // namespace tallowbrindsey
