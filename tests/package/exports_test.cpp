// The shared library exports its API and nothing of its inside, so an
// internal rename never changes what hosts link against.
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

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

// The whole export table, as nm reads it: nothing but namespace
// tallowbrindsey, none of the library's inner namespaces, no standard
// library template instantiated on the way.
TEST_F(ExportsTest, EveryExportIsOfThePublicApi) {
    const std::string command =
        "nm -DC --defined-only '" TB_LIBRARY "' >'" + (Folder() / "nm.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream table(testing::ReadFile(Folder() / "nm.txt"));
    int exports = 0;
    bool init = false;
    for (std::string line; std::getline(table, line);) {
        // "ADDRESS TYPE NAME"; the linker's own markers are not ours.
        std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        if (name == "_edata" || name == "_end" || name == "__bss_start") continue;
        for (const std::string prefix : {"typeinfo name for ", "typeinfo for ", "vtable for "})
            if (name.starts_with(prefix)) name.erase(0, prefix.size());
        ++exports;
        init = init || name.starts_with("tallowbrindsey::TallowbrindseyInit(");
        EXPECT_TRUE(name.starts_with("tallowbrindsey::")) << line;
        for (const std::string inner : {"api", "commands", "driver", "notify", "platform", "trace", "detail"})
            EXPECT_FALSE(name.starts_with("tallowbrindsey::" + inner + "::")) << line;
    }
    EXPECT_TRUE(init);
    EXPECT_GT(exports, 50);
}

}  // namespace
}  // namespace tallowbrindsey
