#include "tallowbrindsey/ini_manager.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace tallowbrindsey {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class IniManagerTest : public testing::TempFolderTest {};

TEST_F(IniManagerTest, MissingFileSectionOrKeyReadsUnknown) {
    IniManager ini("./missing.ini");
    EXPECT_EQ(ini.ReadSetting("EMAIL", "SERVER"), "---Unknown---");
    WriteFile("present.ini", "[EMAIL]\nSERVER=smtp.example\n");
    IniManager present("./present.ini");
    EXPECT_EQ(present.ReadSetting("EMAIL", "PORT"), "---Unknown---");
    EXPECT_EQ(present.ReadSetting("SMS", "SERVER"), "---Unknown---");
    EXPECT_EQ(present.ReadSetting("email", "server"), "smtp.example");
}

TEST_F(IniManagerTest, WriteKeepsEveryOtherLineInOrder) {
    const std::string before =
        "; leading comment\n"
        "[EMAIL]\n"
        "SERVER=old\n"
        "# keep me\n"
        "PORT=25\n"
        "\n"
        "[Other]\n"
        "A=1\n"
        "; trailing comment\n";
    WriteFile("t.ini", before);
    IniManager ini("./t.ini");
    ASSERT_TRUE(ini.WriteSetting("EMAIL", "SERVER", "new"));
    ASSERT_TRUE(ini.WriteSetting("EMAIL", "USER", "me"));
    ASSERT_TRUE(ini.WriteSetting("Third", "K", "v"));
    EXPECT_EQ(ReadFile("t.ini"),
              "; leading comment\n"
              "[EMAIL]\n"
              "SERVER=new\n"
              "# keep me\n"
              "PORT=25\n"
              "USER=me\n"
              "\n"
              "[Other]\n"
              "A=1\n"
              "; trailing comment\n"
              "[Third]\n"
              "K=v\n");
}

TEST_F(IniManagerTest, MalformedLinesAreSkippedAndKept) {
    WriteFile("t.ini", "garbage without equals\n[EMAIL\n=novalue\n[EMAIL]\n[]\nPORT=587\n\x01\x02\n");
    IniManager ini("./t.ini");
    EXPECT_EQ(ini.ReadSetting("EMAIL", "PORT"), "587");
    ASSERT_TRUE(ini.WriteSetting("EMAIL", "PORT", "25"));
    EXPECT_EQ(ReadFile("t.ini"), "garbage without equals\n[EMAIL\n=novalue\n[EMAIL]\n[]\nPORT=25\n\x01\x02\n");
}

TEST_F(IniManagerTest, WindowStateRoundTrip) {
    IniManager ini("./t.ini");
    EXPECT_FALSE(ini.RestoreWindowState("Send").has_value());
    const WindowState state{false, true, 10, -20, 300, 200};
    ASSERT_TRUE(ini.SaveWindowState("Send", state));
    EXPECT_EQ(ReadFile("t.ini"),
              "[Send]\nMaximize=No\nMinimize=Yes\nXPos=10\nYPos=-20\nWidth=300\nHeight=200\n");
    EXPECT_EQ(ini.RestoreWindowState("Send"), state);
}

TEST_F(IniManagerTest, ShutdownListsTheSections) {
    WriteFile("t.ini", "[Send]\nXPos=1\n[EMAIL]\nPORT=25\n");
    IniManager ini("./t.ini");
    ASSERT_TRUE(ini.Shutdown());
    ASSERT_TRUE(ini.Shutdown());  // a second time replaces the entry
    EXPECT_EQ(ReadFile("t.ini"), "[Send]\nXPos=1\n[EMAIL]\nPORT=25\n[__Dont_Touch_Me__]\nSectors=Send,EMAIL\n");
}

// A folder that cannot be written: the write fails and the old file stays
// whole. Root writes anywhere, so the write runs as "nobody" then.
TEST_F(IniManagerTest, UnwritableFolderLeavesOldFile) {
    WriteFile("t.ini", "[A]\nK=old\n");
    ASSERT_EQ(::chmod("t.ini", 0644), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0555), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        IniManager ini("./t.ini");
        ::_exit(ini.WriteSetting("A", "K", "new") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(Folder().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
    EXPECT_EQ(ReadFile("t.ini"), "[A]\nK=old\n");
}

}  // namespace
}  // namespace tallowbrindsey
