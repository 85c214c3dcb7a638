#include "tallowbrindsey/ini_manager.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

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

// What one file case does to the file and expects of it afterwards.
struct FileCase {
    const char* name;
    const char* before;  // the file's bytes, null: no file
    mode_t mode;         // of the file before (and of a link's target)
    enum Setup { kPlain, kOwnedByOther, kUmask077, kLink, kUnreadable, kOtherWriter } setup;
    enum Op { kWrites, kShutdown } op;
    bool written;        // what the writes report
    const char* after;
    mode_t mode_after;
};

// A changed key, a key added to its section, a new section.
bool Writes(IniManager& ini) {
    return ini.WriteSetting("A", "K", "new") && ini.WriteSetting("A", "L", "1") && ini.WriteSetting("B", "M", "2");
}

const FileCase kFileCases[] = {
    {"0600 file", "[A]\nK=old\n", 0600, FileCase::kPlain, FileCase::kWrites, true,
     "[A]\nK=new\nL=1\n[B]\nM=2\n", 0600},
    {"0640 file of another owner", "[A]\nK=old\n", 0640, FileCase::kOwnedByOther, FileCase::kWrites, true,
     "[A]\nK=new\nL=1\n[B]\nM=2\n", 0640},
    {"new file under umask 077", nullptr, 0, FileCase::kUmask077, FileCase::kWrites, true,
     "[A]\nK=new\nL=1\n[B]\nM=2\n", 0600},
    {"symbolic link", "; shared\n[A]\nK=old\n", 0640, FileCase::kLink, FileCase::kWrites, true,
     "; shared\n[A]\nK=new\nL=1\n[B]\nM=2\n", 0640},
    {"CRLF file", "[A]\r\nK=old\r\n; note\r\n", 0644, FileCase::kPlain, FileCase::kWrites, true,
     "[A]\r\nK=new\r\nL=1\r\n; note\r\n[B]\r\nM=2\r\n", 0644},
    {"mixed endings", "[A]\r\nK=old\n; note\r\n[Z]\nX = 1 \r\n", 0644, FileCase::kPlain, FileCase::kWrites, true,
     "[A]\r\nK=new\nL=1\r\n; note\r\n[Z]\nX = 1 \r\n[B]\r\nM=2\r\n", 0644},
    {"no final newline", "[A]\nK=old\n[Z]\nX=1", 0644, FileCase::kPlain, FileCase::kWrites, true,
     "[A]\nK=new\nL=1\n[Z]\nX=1\n[B]\nM=2", 0644},
    {"unreadable file", "[A]\nK=old\n[EMAIL]\nPASSWORD=x\n", 0200, FileCase::kUnreadable, FileCase::kWrites,
     false, "[A]\nK=old\n[EMAIL]\nPASSWORD=x\n", 0200},
    {"section named twice", "[A]\nK=1\n[Z]\nX=1\n[a]\nK2=2\n", 0644, FileCase::kPlain, FileCase::kShutdown, true,
     "[A]\nK=1\n[Z]\nX=1\n[a]\nK2=2\n[__Dont_Touch_Me__]\nSectors=A,Z\n", 0644},
    // Rewritten in place with the same size: the next read must see it.
    {"changed by another writer", "[A]\nK=old\n", 0644, FileCase::kOtherWriter, FileCase::kWrites, true,
     "[Y]\nQ=999\n[A]\nK=new\nL=1\n[B]\nM=2\n", 0644},
};

// The write of an unreadable file, in a child that cannot read it: as
// "nobody" when the tests run as root. Exit 0: refused with the reason in the
// trace; 1: written; 2: refused silently; 77: no other user to be.
int WriteAsOtherUser(const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        if (::access(path.c_str(), R_OK) == 0) ::_exit(77);  // readable after all
        auto sink = std::make_shared<CaptureTraceSink>();
        SetTraceSink(sink);
        IniManager ini(path);
        if (Writes(ini)) ::_exit(1);
        for (const auto& line : sink->Lines())
            if (line.find(path) != std::string::npos && line.find("cannot read it") != std::string::npos) ::_exit(0);
        ::_exit(2);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(IniManagerTest, FileCasesKeepModeTargetAndBytes) {
    namespace fs = std::filesystem;
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(Folder().c_str(), 0711), 0);  // for the other user's child
    for (const auto& c : kFileCases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = Folder() / c.name;
        fs::create_directory(dir);
        const fs::path ini_path = dir / "t.ini";
        const fs::path file = c.setup == FileCase::kLink ? dir / "real" / "target.ini" : ini_path;
        if (c.setup == FileCase::kLink) {
            fs::create_directory(dir / "real");
            fs::create_symlink("real/target.ini", ini_path);
        }
        if (c.before) {
            WriteFile(file, c.before);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        }
        uid_t owner = ::geteuid();
        gid_t group = ::getegid();
        if (c.setup == FileCase::kOwnedByOther && root) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            owner = group = 65534;
        }

        bool written = false;
        if (c.setup == FileCase::kUnreadable) {
            ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // the folder is no reason to refuse
            const int outcome = WriteAsOtherUser(ini_path.string());
            if (outcome == 77) GTEST_SKIP() << "no user that cannot read the file";
            EXPECT_EQ(outcome, 0) << "0: refused with the reason in the trace, 1: written, 2: no reason traced";
        } else {
            const mode_t old_umask = ::umask(c.setup == FileCase::kUmask077 ? 077 : 022);
            IniManager ini(ini_path.string());
            if (c.setup == FileCase::kOtherWriter) {
                EXPECT_EQ(ini.ReadSetting("A", "K"), "old");
                WriteFile(file, "[Y]\nQ=999\n");
                EXPECT_EQ(ini.ReadSetting("Y", "Q"), "999");
                EXPECT_EQ(ini.ReadSetting("A", "K"), "---Unknown---");
            }
            written = c.op == FileCase::kShutdown ? ini.Shutdown() : Writes(ini);
            ::umask(old_umask);
            EXPECT_EQ(written, c.written);
        }

        EXPECT_EQ(ReadFile(file), c.after);
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode_after);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_uid, owner);
        EXPECT_EQ(status.st_gid, group);
        // The link stays a link to the same target; no temporary file is left.
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.insert(entry.path().lexically_relative(dir).string());
        if (c.setup == FileCase::kLink) {
            EXPECT_TRUE(fs::is_symlink(ini_path));
            EXPECT_EQ(fs::read_symlink(ini_path), "real/target.ini");
            EXPECT_EQ(names, (std::set<std::string>{"t.ini", "real", "real/target.ini"}));
        } else {
            EXPECT_EQ(names, std::set<std::string>{"t.ini"});
        }
    }
}

// Unchanged values touch nothing: the file keeps its inode and time.
TEST_F(IniManagerTest, SavingTheSameStateTouchesNothing) {
    WriteFile("t.ini", "[Send]\nMaximize = No\nMinimize=No\nXPos=1\nYPos=2\nWidth=3\nHeight=4\n");
    struct stat before {};
    ASSERT_EQ(::stat("t.ini", &before), 0);
    IniManager ini("./t.ini");
    const auto state = ini.RestoreWindowState("Send");
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(*state, (WindowState{false, false, 1, 2, 3, 4}));
    ASSERT_TRUE(ini.SaveWindowState("Send", *state));
    struct stat after {};
    ASSERT_EQ(::stat("t.ini", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile("t.ini"), "[Send]\nMaximize = No\nMinimize=No\nXPos=1\nYPos=2\nWidth=3\nHeight=4\n");
}

// A file replaced by another writer, or removed, shows at the next read.
TEST_F(IniManagerTest, ReadsFollowTheFile) {
    WriteFile("t.ini", "[A]\nK=1\n");
    IniManager ini("./t.ini");
    EXPECT_EQ(ini.ReadSetting("A", "K"), "1");
    WriteFile("other.ini", "[A]\nK=2\n");
    std::filesystem::rename("other.ini", "t.ini");
    EXPECT_EQ(ini.ReadSetting("A", "K"), "2");
    std::filesystem::remove("t.ini");
    EXPECT_EQ(ini.ReadSetting("A", "K"), "---Unknown---");
    ASSERT_TRUE(ini.WriteSetting("A", "K", "3"));
    EXPECT_EQ(ReadFile("t.ini"), "[A]\nK=3\n");
}

// A window's six entries are read as single reads find them: the first of
// each key in any section of the name, keys and names in any case; what the
// manager writes itself shows at the next restore.
TEST_F(IniManagerTest, RestoreFindsEachKeyAsReadsDo) {
    WriteFile("t.ini", "[send]\nxpos=5\n[Other]\nYPos=9\nXPos=1\n[SEND]\nXPos=6\nYPos=7\nWIDTH=8\nMaximize=yes\n");
    IniManager ini("./t.ini");
    EXPECT_EQ(ini.RestoreWindowState("Send"), (WindowState{true, false, 5, 7, 8, 0}));
    EXPECT_EQ(ini.RestoreWindowState("Other"), (WindowState{false, false, 1, 9, 0, 0}));
    ASSERT_TRUE(ini.WriteSetting("Send", "XPos", "-3"));
    EXPECT_EQ(ini.RestoreWindowState("Send"), (WindowState{true, false, -3, 7, 8, 0}));
    ASSERT_TRUE(ini.SaveWindowState("Other", WindowState{false, true, 1, 9, 0, 0}));
    EXPECT_EQ(ini.RestoreWindowState("Other"), (WindowState{false, true, 1, 9, 0, 0}));
    EXPECT_EQ(ini.ReadSetting("Send", "XPos"), "-3");
}

// Between a restore and the save of the same window another writer may
// change the file. A save of the restored values then writes nothing and
// the change shows at the next read; any other save reads the file first,
// so the change is kept beside what the save writes.
TEST_F(IniManagerTest, ChangesBetweenRestoreAndSaveAreKept) {
    const std::string window = "[Send]\nMaximize=No\nMinimize=No\nXPos=1\nYPos=2\nWidth=3\nHeight=4\n";
    const WindowState restored{false, false, 1, 2, 3, 4};
    const WindowState moved{false, false, 10, 2, 3, 4};
    struct Case {
        const char* name;
        std::string edit;  // the file after the other writer; empty: removed
        WindowState saved;
        std::string after;  // the file after the save; empty: missing
        std::optional<WindowState> next;
    } cases[] = {
        {"other key edited, same state", "[A]\nK=2\n" + window, restored, "[A]\nK=2\n" + window, restored},
        {"window key edited, same state", "[A]\nK=2\n[Send]\nXPos=9\nYPos=2\n", restored,
         "[A]\nK=2\n[Send]\nXPos=9\nYPos=2\n",
         WindowState{false, false, 9, 2, 0, 0}},
        {"file removed, same state", "", restored, "", std::nullopt},
        {"other key edited, moved", "[A]\nK=2\n" + window, moved,
         "[A]\nK=2\n[Send]\nMaximize=No\nMinimize=No\nXPos=10\nYPos=2\nWidth=3\nHeight=4\n", moved},
        {"window key edited, moved", "[A]\nK=2\n[Send]\nXPos=9\nYPos=2\nNote=hand\n", moved,
         "[A]\nK=2\n[Send]\nXPos=10\nYPos=2\nNote=hand\nMaximize=No\nMinimize=No\nWidth=3\nHeight=4\n", moved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("t.ini", "[A]\nK=1\n" + window);
        IniManager ini("./t.ini");
        ASSERT_EQ(ini.RestoreWindowState("Send"), restored);
        std::filesystem::remove("t.ini");
        if (!c.edit.empty()) WriteFile("t.ini", c.edit);
        EXPECT_TRUE(ini.SaveWindowState("Send", c.saved));
        EXPECT_EQ(std::filesystem::exists("t.ini") ? ReadFile("t.ini") : std::string{}, c.after);
        EXPECT_EQ(ini.RestoreWindowState("Send"), c.next);
        EXPECT_EQ(ini.ReadSetting("A", "K"), c.edit.empty() ? "---Unknown---" : "2");
    }
}

// Only a save right after the restore of the same window trusts that
// restore: a save of another window, or a second save, reads the file.
TEST_F(IniManagerTest, OtherSavesReadTheFileFirst) {
    const auto file = [](int send_x, int mail_x) {
        const std::string rest = "\nYPos=2\nWidth=3\nHeight=4\n";
        return "[Send]\nMaximize=No\nMinimize=No\nXPos=" + std::to_string(send_x) + rest +
               "[Mail]\nMaximize=No\nMinimize=No\nXPos=" + std::to_string(mail_x) + rest;
    };
    for (const bool second_save : {false, true}) {
        SCOPED_TRACE(second_save ? "second save" : "other window");
        WriteFile("t.ini", file(1, 5));
        IniManager ini("./t.ini");
        const auto mail = ini.RestoreWindowState("Mail");
        ASSERT_EQ(mail, (WindowState{false, false, 5, 2, 3, 4}));
        const auto send = ini.RestoreWindowState("Send");
        ASSERT_EQ(send, (WindowState{false, false, 1, 2, 3, 4}));
        if (second_save) {
            ASSERT_TRUE(ini.SaveWindowState("Send", *send));
            ASSERT_EQ(ReadFile("t.ini"), file(1, 5));
        }
        std::filesystem::remove("t.ini");
        WriteFile("t.ini", file(7, 8));
        ASSERT_TRUE(ini.SaveWindowState(second_save ? "Send" : "Mail", second_save ? *send : *mail));
        EXPECT_EQ(ReadFile("t.ini"), second_save ? file(1, 8) : file(7, 5));
    }
}

}  // namespace
}  // namespace tallowbrindsey
