#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "api/library.h"
#include "commands/layer_state.h"
#include "driver/exchange.h"
#include "platform/command_runner.h"
#include "tallowbrindsey/tallowbrindsey.h"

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

namespace {
void ResetPrinterLayer() {
    SimulatedPrinter::Reset();
    driver::ResetExchangeForTesting();
    commands::ResetLayerState();
}
}  // namespace

void PrinterTest::SetUp() {
    LibraryTest::SetUp();
    ResetPrinterLayer();
    SetBusyWait({std::chrono::milliseconds{0}, 600});
}

void PrinterTest::TearDown() {
    SetBusyWait({});
    SetMessageBoxHandler(nullptr);
    platform::SetCommandRunner(nullptr);
    SetReportFollowUpLimit(kDefaultReportFollowUpLimit);
    SetReportByteLimit(kDefaultReportByteLimit);
    ResetPrinterLayer();
    LibraryTest::TearDown();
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
