// The shared library exports its API and nothing of its inside, so an
// internal rename never changes what hosts link against.
#include <sys/wait.h>

#include <cstdlib>

#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ExportsTest = testing::TempFolderTest;

TEST_F(ExportsTest, PublicFunctionsAreExportedInternalOnesAreNot) {
    const struct {
        const char* symbol;
        bool exported;
    } cases[] = {
        {"_ZN14tallowbrindsey18TallowbrindseyInitEPNS_12ErrorManagerEPNS_10IniManagerE", true},
        {"_ZN14tallowbrindsey11SendComandoB5cxx11ESt17basic_string_viewIcSt11char_traitsIcEERKNS_10RecordViewE", true},
        {"_ZN14tallowbrindsey4KillEv", true},
        {"_ZTVN14tallowbrindsey10IniManagerE", true},  // a host may derive from it
        {"_ZN14tallowbrindsey3api7StartUpEv", false},
        {"_ZN14tallowbrindsey8platform9HasSwitchESt17basic_string_viewIcSt11char_traitsIcEE", false},
        {"_ZN14tallowbrindsey8platform16ProcessArgumentsB5cxx11Ev", false},
    };
    std::string command = "'" TB_EXPORT_PROBE "' '" TB_LIBRARY "' '" + Folder().string() + "'";
    for (const auto& c : cases) command += std::string(" ") + c.symbol;
    command += " >'" + (Folder() / "out.txt").string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the library did not load";
    const std::string out = testing::ReadFile(Folder() / "out.txt");
    ASSERT_EQ(out.size(), 2 * std::size(cases)) << out;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(out[2 * i], cases[i].exported ? '1' : '0') << cases[i].symbol;
}

}  // namespace
}  // namespace tallowbrindsey
