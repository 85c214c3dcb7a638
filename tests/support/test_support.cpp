#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "api/library.h"

namespace tallowbrindsey::testing {

void TempFolderTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "tbtestXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
}

void TempFolderTest::TearDown() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

void LibraryTest::SetUp() {
    TempFolderTest::SetUp();
    SetTraceSink(sink_);
    api::StartUp();
}

void LibraryTest::TearDown() {
    api::ShutDown();
    SetTraceSink(nullptr);
    TempFolderTest::TearDown();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace tallowbrindsey::testing
