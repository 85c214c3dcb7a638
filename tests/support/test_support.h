// Fixtures shared by the tests of every room.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tallowbrindsey/trace.h"

namespace tallowbrindsey::testing {

// Runs each test in a fresh temporary folder, the current folder while the
// test runs; removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

// A temporary folder, the library started in it and its trace captured.
class LibraryTest : public TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> TraceLines() const { return sink_->Lines(); }
    void ClearTrace() { sink_->Clear(); }

    std::shared_ptr<CaptureTraceSink> sink_ = std::make_shared<CaptureTraceSink>();
};

// The library with the printer layer at its start: the exchange, the named
// operations' state and the simulated printer reset, the busy wait without
// pauses; message box handler, command runner and report limits put back.
class PrinterTest : public LibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

}  // namespace tallowbrindsey::testing
