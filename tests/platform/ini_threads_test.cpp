// One INI manager shared by several threads: its kept parse stays whole and
// every thread's last write is in the file.
#include <thread>
#include <vector>

#include "tallowbrindsey/ini_manager.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

class IniThreadsTest : public testing::TempFolderTest {};

TEST_F(IniThreadsTest, ConcurrentSavesAndReadsKeepEveryWindow) {
    testing::WriteFile("t.ini", "; host\r\n[EMAIL]\r\nPORT=25\r\n");
    IniManager ini("./t.ini");
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ini, t] {
            const std::string mine = "Window" + std::to_string(t);
            for (int round = 1; round <= kRounds; ++round) {
                ini.SaveWindowState(mine, WindowState{false, false, t, round, 100, 100});
                ini.RestoreWindowState("Window" + std::to_string((t + 1) % kThreads));
                ini.ReadSetting("EMAIL", "PORT");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ini.RestoreWindowState("Window" + std::to_string(t)),
                  (WindowState{false, false, t, kRounds, 100, 100}));
    const std::string file = testing::ReadFile("t.ini");
    EXPECT_EQ(file.rfind("; host\r\n[EMAIL]\r\nPORT=25\r\n", 0), 0u);
    EXPECT_EQ(IniManager("./t.ini").ReadSetting("EMAIL", "PORT"), "25");
}

}  // namespace
}  // namespace tallowbrindsey
