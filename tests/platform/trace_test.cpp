// The file and standard error sinks keep the lines of a call and write them
// out when the call returns: once an export has returned, the file holds
// every line it wrote, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/trace_internal.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

// Every line to a capture and to a file sink alike.
class TeeSink final : public TraceSink {
public:
    explicit TeeSink(std::shared_ptr<TraceSink> file) : file_(std::move(file)) {}
    void Write(std::string_view line) override {
        capture.Write(line);
        file_->Write(line);
    }
    void Flush() override { file_->Flush(); }
    CaptureTraceSink capture;

private:
    std::shared_ptr<TraceSink> file_;
};

class TraceFileTest : public testing::PrinterTest {
protected:
    std::filesystem::path Path() const { return Folder() / "trace.log"; }

    // The file's lines without their prefix; a line without it is kept whole.
    std::vector<std::string> FileLines() const {
        std::vector<std::string> lines;
        std::istringstream in(testing::ReadFile(Path()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.rfind(kPrefix, 0) == 0 ? line.substr(kPrefix.size()) : line);
        return lines;
    }

    static constexpr std::string_view kPrefix = "[Tallowbrindsey] ";
};

TEST_F(TraceFileTest, FileHoldsEveryLineOnceAnExportHasReturned) {
    ScriptedDriver script;
    const Record request(Layout{{"CIERRE", field::Text(7)}});
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Send", [] { StringTheory command("0001|0000|A|B"); Send(1, command); }},
        {"SendComando", [&] { SendComando("GetFechaHora", request); }},
        {"SendComando without a match", [&] { SendComando("Nada", request); }},
        {"GetExtraField", [] { GetExtraField(1); }},
        {"StatusFiscal", [] { StatusFiscal(); }},
        {"PrinterFiscal", [] { PrinterFiscal(); }},
        {"Kill", [] { Kill(); }},
        {"TallowbrindseyInit", [] { TallowbrindseyInit(nullptr, nullptr); }},
        {"TallowbrindseyKill", [] { TallowbrindseyKill(); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Path());
        const auto tee = std::make_shared<TeeSink>(MakeFileTraceSink(Path().string()));
        SetTraceSink(tee);
        c.call();
        // Read while the sink is still set: nothing may wait for its release.
        const auto lines = FileLines();
        SetTraceSink(nullptr);
        EXPECT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines, tee->capture.Lines()) << c.name;
    }
}

TEST_F(TraceFileTest, LinesOfACallGoOutWhenItsOutermostProcedureEnds) {
    SetTraceSink(MakeFileTraceSink(Path().string()));
    trace::Step("alone=", 1);  // outside any procedure: at once
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"alone=1"}));
    {
        trace::Procedure outer("Send");
        {
            trace::Procedure inner("AddDataField");
            trace::Step("Records AddDataField=", 2);
        }
        EXPECT_EQ(FileLines().size(), 1u) << "kept until the call returns";
        trace::Step("sData=", "A|B");
    }
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"alone=1", "> Send", "> AddDataField", "Records AddDataField=2",
                                                     "< AddDataField", "sData=A|B", "< Send"}));
    SetTraceSink(nullptr);
}

TEST_F(TraceFileTest, ReplacingTheSinkWritesOutWhatItKept) {
    SetTraceSink(MakeFileTraceSink(Path().string()));
    {
        trace::Procedure procedure("Send");
        trace::Step("kept=", 1);
        SetTraceSink(nullptr);
        EXPECT_EQ(FileLines(), (std::vector<std::string>{"> Send", "kept=1"}));
    }
    // A very long line and many lines within one call: all of them, in order.
    SetTraceSink(MakeFileTraceSink(Path().string()));
    const std::string report(300000, 'r');
    {
        trace::Procedure procedure("SendComando");
        for (int i = 0; i < 5000; ++i) trace::Step("n=", i);
        trace::Step("report=", report);
    }
    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u + 1 + 5000 + 1 + 1);
    EXPECT_EQ(lines[3 + 4999], "n=4999");
    EXPECT_EQ(lines[3 + 5000], "report=" + report);
    SetTraceSink(nullptr);
}

// Calls on several threads at once: the file holds every line of every
// call once all have returned, each line whole.
TEST_F(TraceFileTest, CallsFromSeveralThreadsLoseNoLine) {
    SetTraceSink(MakeFileTraceSink(Path().string()));
    constexpr int kThreads = 4;
    constexpr int kCalls = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kCalls; ++i) {
                trace::Procedure procedure("StatusFiscal");
                trace::Step("thread=", t, " call=", i);
            }
        });
    for (auto& thread : threads) thread.join();
    const auto lines = FileLines();
    SetTraceSink(nullptr);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kCalls * 3));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kCalls; i += 50) {
            const std::string line = "thread=" + std::to_string(t) + " call=" + std::to_string(i);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        }
}

}  // namespace
}  // namespace tallowbrindsey
